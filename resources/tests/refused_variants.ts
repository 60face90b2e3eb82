<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="Apply">
        <source>Apply</source>
        <translation variants="yes">
            <lengthvariant>Übernehmen</lengthvariant>
            <lengthvariant>OK</lengthvariant>
        </translation>
    </message>
</context>
</TS>
