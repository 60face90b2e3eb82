<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name></name>
    <message id="Plain">
        <source>Plain</source>
        <translation>Einfacher Text</translation>
    </message>
    <message id="EmptyInGerman">
        <source>x</source>
        <translation></translation>
    </message>
    <message id="VanishedInGerman">
        <source>x</source>
        <translation type="vanished">Verschwunden</translation>
    </message>
    <message id="ObsoleteInGerman">
        <source>x</source>
        <translation type="obsolete">Veraltet</translation>
    </message>
    <message id="UnfinishedInGerman">
        <source>x</source>
        <translation type="unfinished">Halb fertig</translation>
    </message>
    <message id="UnfinishedEmptyInGerman">
        <source>Quelltext</source>
        <translation type="unfinished"></translation>
    </message>
    <message id="UnfinishedWithoutSource">
        <translation type="unfinished"></translation>
    </message>
    <message id="Twice">
        <source>x</source>
        <translation>erstes</translation>
    </message>
    <message id="Twice">
        <source>x</source>
        <translation>zweites</translation>
    </message>
</context>
</TS>
