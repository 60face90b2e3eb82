<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="Plain">
        <source>Plain</source>
        <translation>Plain text</translation>
    </message>
    <message id="Escapes">
        <source>Escapes</source>
        <translation>back\slash "quoted" 'single' ??= ??/ ??' &lt;&amp;&gt;
second line	tab<byte value="x7"/>bell</translation>
    </message>
    <message id="NonAscii">
        <source>NonAscii</source>
        <translation>Grüße – 😀 é123</translation>
    </message>
    <message id="Spaces">
        <source>Spaces</source>
        <translation>  lead and trail  </translation>
    </message>
    <message id="Same">
        <source>Same</source>
        <translation>Same</translation>
    </message>
    <message id="Zeta">
        <source>Zeta</source>
        <translation>last ASCII id</translation>
    </message>
    <message id="Ärger">
        <source>Ärger</source>
        <translation>an id past every ASCII one</translation>
    </message>
    <message id="EmptyInGerman">
        <source>x</source>
        <translation>English for an empty German text</translation>
    </message>
    <message id="VanishedInGerman">
        <source>x</source>
        <translation>English for a vanished German text</translation>
    </message>
    <message id="ObsoleteInGerman">
        <source>x</source>
        <translation>English for an obsolete German text</translation>
    </message>
    <message id="UnfinishedEmptyInGerman">
        <source>x</source>
        <translation>English for an unfinished empty German text</translation>
    </message>
    <message id="NoTranslation">
        <source>a source only</source>
    </message>
    <message id="EmptyEverywhere">
        <source>x</source>
        <translation></translation>
    </message>
    <message>
        <source>a message without an id</source>
        <translation>No id</translation>
    </message>
</context>
</TS>
