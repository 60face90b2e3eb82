<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name></name>
    <message id="MainWindowTitle">
        <source>LX-4170QDW Settings</source>
        <translation>LX-4170QDW-Einstellungen</translation>
    </message>
    <message id="Printer">
        <source>Printer:</source>
        <translation>Drucker:</translation>
    </message>
    <message id="ExitButtonTitle">
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message id="CurrentButtonTitle">
        <source>Read Current Settings</source>
        <translation>Aktuelle Werte lesen</translation>
    </message>
    <message id="Basic">
        <source>Basic</source>
        <translation>Grundeinstellungen</translation>
    </message>
    <message id="Calibration">
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message id="ResetsButtonTitle">
        <source>Reset to Defaults</source>
        <translation>Auf Standardwerte zurücksetzen</translation>
    </message>
    <message id="PowerBoxName">
        <source>Power-On Behaviour</source>
        <translation>Verhalten beim Einschalten</translation>
    </message>
    <message id="CurrentSetting">
        <source>Current value:</source>
        <translation>Aktueller Wert:</translation>
    </message>
    <message id="Settings">
        <source>New value:</source>
        <translation>Neuer Wert:</translation>
    </message>
    <message id="ApplyButtonTitle">
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message id="CommandBoxName">
        <source>Command Mode</source>
        <translation>Befehlsmodus</translation>
    </message>
    <message id="CurrentCommandSettings">
        <source>Current mode:</source>
        <translation>Aktueller Modus:</translation>
    </message>
    <message id="CommandSettings">
        <source>New mode:</source>
        <translation>Neuer Modus:</translation>
    </message>
    <message id="LengthBoxName">
        <source>Print Length Adjustment</source>
        <translation>Korrektur der Drucklänge</translation>
    </message>
    <message id="TestPrintButtonTitle">
        <source>Test Print</source>
        <translation>Testdruck</translation>
    </message>
    <message id="FullcutBoxName">
        <source>Full-Cut Position Adjustment</source>
        <translation>Korrektur der Vollschnitt-Position</translation>
    </message>
    <message id="HalfcutBoxName">
        <source>Half-Cut Position Adjustment</source>
        <translation>Korrektur der Halbschnitt-Position</translation>
    </message>
    <message id="Raster">
        <source>Raster</source>
        <translation>Raster</translation>
    </message>
    <message id="Unknown">
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message id="WindowMenuTitle">
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message id="ServicesMenuTitle">
        <source>Services</source>
        <translation>Dienste</translation>
    </message>
    <message id="AboutMenuTitle">
        <source>About %@</source>
        <translation>Über %@</translation>
    </message>
    <message id="hideMenuTitle">
        <source>Hide %@</source>
        <translation>%@ ausblenden</translation>
    </message>
    <message id="hideOtherApplicationsMenuTitle">
        <source>Hide Others</source>
        <translation>Andere ausblenden</translation>
    </message>
    <message id="unhideAllApplicationsMenuTitle">
        <source>Show All</source>
        <translation>Alle einblenden</translation>
    </message>
    <message id="terminateMenuTitle">
        <source>Quit %@</source>
        <translation>%@ beenden</translation>
    </message>
    <message id="performMiniaturizeMenuTitle">
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message id="performZoomMenuTitle">
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message id="arrangeInFrontMenuTitle">
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message id="FileMenuTitle">
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message id="VirtualPrinterWindowTitle">
        <source>%@ (virtual printer)</source>
        <translation>%@ (virtueller Drucker)</translation>
    </message>
    <message id="StatusLineDescription">
        <source>Status line: what the window talks to</source>
        <translation>Statuszeile: womit das Fenster verbunden ist</translation>
    </message>
    <message id="StatusOnUsb">
        <source>LX-4170QDW, serial %1, on USB</source>
        <translation>LX-4170QDW, Seriennummer %1, am USB</translation>
    </message>
    <message id="StatusOnUsbNoSerial">
        <source>LX-4170QDW on USB</source>
        <translation>LX-4170QDW am USB</translation>
    </message>
    <message id="StatusVirtual">
        <source>Virtual printer (%1)</source>
        <translation>Virtueller Drucker (%1)</translation>
    </message>
    <message id="StatusVirtualSerial">
        <source>Virtual printer (%1), serial %2</source>
        <translation>Virtueller Drucker (%1), Seriennummer %2</translation>
    </message>
    <message id="StatusReading">
        <source>%1: reading the settings…</source>
        <translation>%1: Die Einstellungen werden gelesen …</translation>
    </message>
    <message id="StatusArrived">
        <source>%1: connected, reading its settings…</source>
        <translation>%1: angeschlossen, die Einstellungen werden gelesen …</translation>
    </message>
    <message id="StatusNoPrinter">
        <source>No LX-4170QDW on USB: connect it and switch it on</source>
        <translation>Kein LX-4170QDW am USB: Schließen Sie ihn an und schalten Sie ihn ein</translation>
    </message>
    <message id="StatusNoPrinterNoHotplug">
        <source>No LX-4170QDW on USB: connect it, switch it on, then choose Read Current Settings</source>
        <translation>Kein LX-4170QDW am USB: Schließen Sie ihn an, schalten Sie ihn ein und wählen Sie dann „Aktuelle Werte lesen“</translation>
    </message>
    <message id="StatusVirtualUnplugged">
        <source>%1: not connected (its state file says "connected": false)</source>
        <translation>%1: nicht angeschlossen (in seiner Zustandsdatei steht "connected": false)</translation>
    </message>
    <message id="StatusNoAccess">
        <source>The printer is there but you may not use it: see lx4170ctl doctor</source>
        <translation>Der Drucker ist angeschlossen, aber Sie dürfen ihn nicht verwenden: siehe lx4170ctl doctor</translation>
    </message>
    <message id="StatusBusy">
        <source>The printer is in use by another program</source>
        <translation>Der Drucker wird von einem anderen Programm verwendet</translation>
    </message>
    <message id="StatusNoAnswer">
        <source>%1: no answer; switch the printer on, or connect it again</source>
        <translation>%1: keine Antwort; schalten Sie den Drucker ein oder schließen Sie ihn erneut an</translation>
    </message>
    <message id="PrinterChoiceName">
        <source>Printer to work with</source>
        <translation>Drucker, mit dem gearbeitet wird</translation>
    </message>
    <message id="PrinterChoiceUsb">
        <source>Serial %1 (port %2)</source>
        <translation>Seriennummer %1 (Anschluss %2)</translation>
    </message>
    <message id="PrinterChoiceVirtual">
        <source>Serial %1 (%2)</source>
        <translation>Seriennummer %1 (%2)</translation>
    </message>
    <message id="PrinterChoiceNoSerial">
        <source>no serial number</source>
        <translation>keine Seriennummer</translation>
    </message>
    <message id="ProgressBar">
        <source>Talking to the Printer</source>
        <translation>Verbindung mit dem Drucker</translation>
    </message>
    <message id="ProgressWindowTitle">
        <source>Reading the Settings</source>
        <translation>Einstellungen lesen</translation>
    </message>
    <message id="ProgressbarWindowMessage">
        <source>Reading the current settings from the printer…</source>
        <translation>Die aktuellen Einstellungen werden vom Drucker gelesen …</translation>
    </message>
    <message id="PowerOnProgress">
        <source>Writing the power-on behaviour to the printer…</source>
        <translation>Das Verhalten beim Einschalten wird in den Drucker geschrieben …</translation>
    </message>
    <message id="CommandProgress">
        <source>Writing the command mode to the printer…</source>
        <translation>Der Befehlsmodus wird in den Drucker geschrieben …</translation>
    </message>
    <message id="LengthProgress">
        <source>Writing the print length adjustment to the printer…</source>
        <translation>Die Korrektur der Drucklänge wird in den Drucker geschrieben …</translation>
    </message>
    <message id="FullcutProgress">
        <source>Writing the full-cut position adjustment to the printer…</source>
        <translation>Die Korrektur der Vollschnitt-Position wird in den Drucker geschrieben …</translation>
    </message>
    <message id="HalfcutProgress">
        <source>Writing the half-cut position adjustment to the printer…</source>
        <translation>Die Korrektur der Halbschnitt-Position wird in den Drucker geschrieben …</translation>
    </message>
    <message id="ResetProgress">
        <source>Resetting the settings to their defaults…</source>
        <translation>Die Einstellungen werden auf ihre Standardwerte zurückgesetzt …</translation>
    </message>
    <message id="TestPrintProgress">
        <source>Printing the test pattern…</source>
        <translation>Das Testmuster wird gedruckt …</translation>
    </message>
    <message id="OKButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="CancelButton">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="PrinterSelectionText">
        <source>Choose the printer to set up:</source>
        <translation>Wählen Sie den Drucker, den Sie einstellen möchten:</translation>
    </message>
    <message id="Err_AppPrinterDirverNotInstalled">
        <source>No Varnesk LX-4170QDW printer is set up on this computer. Add the printer in the system's printer settings, then start this program again.</source>
        <translation>Auf diesem Computer ist kein Drucker Varnesk LX-4170QDW eingerichtet. Richten Sie den Drucker in den Druckereinstellungen des Systems ein und starten Sie dieses Programm dann erneut.</translation>
    </message>
    <message id="NoPrintQueueHelp">
        <source>To go on without a print queue, start the program with the model name: lx4170-settings "Varnesk LX-4170QDW"</source>
        <translation>Um ohne Druckwarteschlange weiterzuarbeiten, starten Sie das Programm mit dem Modellnamen: lx4170-settings "Varnesk LX-4170QDW"</translation>
    </message>
    <message id="GettingGetCommandError">
        <source>The setting could not be read from the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Die Einstellung konnte nicht vom Drucker gelesen werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="TransmitError">
        <source>The printer could not be reached. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Der Drucker ist nicht erreichbar. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="CoverOpenError">
        <source>The printer's cover is open. Close the cover, then try the test print again (code </source>
        <translation>Die Abdeckung des Druckers ist offen. Schließen Sie die Abdeckung und versuchen Sie den Testdruck dann erneut (Code </translation>
    </message>
    <message id="NoTapeError">
        <source>There is no tape in the printer. Insert a tape cassette, then try the test print again (code </source>
        <translation>Im Drucker ist kein Band. Legen Sie eine Bandkassette ein und versuchen Sie den Testdruck dann erneut (Code </translation>
    </message>
    <message id="NoValueSelectedError">
        <source>No value is selected for this adjustment, so nothing was sent to the printer. Choose a value first (code </source>
        <translation>Für diese Korrektur ist kein Wert ausgewählt, daher wurde nichts an den Drucker gesendet. Wählen Sie zuerst einen Wert aus (Code </translation>
    </message>
    <message id="PowerSettingSetCommandError">
        <source>The power-on behaviour could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Das Verhalten beim Einschalten konnte nicht an den Drucker gesendet werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="PowerSettingGetCommandError">
        <source>The power-on behaviour was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Das Verhalten beim Einschalten wurde gesendet, aber die Antwort des Druckers kam nicht an. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen, und versuchen Sie es dann erneut (Code </translation>
    </message>
    <message id="CommandSettingSetCommandError">
        <source>The command mode could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Der Befehlsmodus konnte nicht an den Drucker gesendet werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="CommandSettingGetCommandError">
        <source>The command mode was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Der Befehlsmodus wurde gesendet, aber die Antwort des Druckers kam nicht an. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen, und versuchen Sie es dann erneut (Code </translation>
    </message>
    <message id="LengthSettingSetCommandError">
        <source>The print length adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Die Korrektur der Drucklänge konnte nicht an den Drucker gesendet werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="LengthSettingGetCommandError">
        <source>The print length adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Die Korrektur der Drucklänge wurde gesendet, aber die Antwort des Druckers kam nicht an. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen, und versuchen Sie es dann erneut (Code </translation>
    </message>
    <message id="FullcutSettingSetCommandError">
        <source>The full-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Die Korrektur der Vollschnitt-Position konnte nicht an den Drucker gesendet werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="FullcutSettingGetCommandError">
        <source>The full-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Die Korrektur der Vollschnitt-Position wurde gesendet, aber die Antwort des Druckers kam nicht an. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen, und versuchen Sie es dann erneut (Code </translation>
    </message>
    <message id="HalfcutSettingSetCommandError">
        <source>The half-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Die Korrektur der Halbschnitt-Position konnte nicht an den Drucker gesendet werden. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen (Code </translation>
    </message>
    <message id="HalfcutSettingGetCommandError">
        <source>The half-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Die Korrektur der Halbschnitt-Position wurde gesendet, aber die Antwort des Druckers kam nicht an. Prüfen Sie, ob der Drucker eingeschaltet und per USB angeschlossen ist, ob ein anderes Programm ihn gerade benutzt und ob Sie auf sein USB-Gerät zugreifen dürfen, und versuchen Sie es dann erneut (Code </translation>
    </message>
    <message id="PowerSettingMatchingError">
        <source>The printer did not take the new power-on behaviour; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>Der Drucker hat das neue Verhalten beim Einschalten nicht übernommen; angezeigt wird der Wert, den er jetzt hat. Versuchen Sie es erneut, und falls es wieder scheitert, schalten Sie den Drucker aus und wieder ein (Code </translation>
    </message>
    <message id="CommandSettingMatchingError">
        <source>The printer did not take the new command mode; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>Der Drucker hat den neuen Befehlsmodus nicht übernommen; angezeigt wird der Wert, den er jetzt hat. Versuchen Sie es erneut, und falls es wieder scheitert, schalten Sie den Drucker aus und wieder ein (Code </translation>
    </message>
    <message id="LengthSettingMatchingError">
        <source>The printer did not take the new print length adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>Der Drucker hat die neue Korrektur der Drucklänge nicht übernommen; angezeigt wird der Wert, den er jetzt hat. Versuchen Sie es erneut, und falls es wieder scheitert, schalten Sie den Drucker aus und wieder ein (Code </translation>
    </message>
    <message id="FullcutSettingMatchingError">
        <source>The printer did not take the new full-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>Der Drucker hat die neue Korrektur der Vollschnitt-Position nicht übernommen; angezeigt wird der Wert, den er jetzt hat. Versuchen Sie es erneut, und falls es wieder scheitert, schalten Sie den Drucker aus und wieder ein (Code </translation>
    </message>
    <message id="HulfcutSettingMatchingError">
        <source>The printer did not take the new half-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>Der Drucker hat die neue Korrektur der Halbschnitt-Position nicht übernommen; angezeigt wird der Wert, den er jetzt hat. Versuchen Sie es erneut, und falls es wieder scheitert, schalten Sie den Drucker aus und wieder ein (Code </translation>
    </message>
    <message id="CliHelp">
        <source>Usage: lx4170ctl [OPTION...] COMMAND [ARGUMENT...]
Reads and changes the settings stored in a Varnesk LX-4170QDW label printer.

Commands:
%1
Settings and their values:
%2
A value of length, full-cut or half-cut may be written without sign, leading zero,
decimals or unit when it names exactly one value: 1%, +1 and 1.0% name +1.0%; 0.5mm,
+0.5 and .5 name +0.5mm; 0 names the zero value. A value of power or command-mode may
be shortened to its beginning when that names one value: esc, zim, ras. Letter
case does not matter, in settings, values and reset groups. A value with a blank goes
in quotes: set command-mode "Zimbrel Template".

Options:
  --virtual STATEFILE  use the virtual printer kept in STATEFILE (created when
                       missing); given again, one more printer; the variable
                       LX4170_VIRTUAL_PRINTER does the same (files separated by ':')
  --serial SERIAL      use the printer with this serial number
  --port PORT          use the printer at this place: its USB port path as list
                       shows it (e.g. 1-2.3), or a virtual printer's state file
  --all                run the command on every connected printer of the model,
                       each once, by its port
  --json               print one JSON object on standard output
  --lang LANG          language of the messages (%3); by default LANG/LC_MESSAGES
  --verbose            write the USB transport trace to standard error (so does
                       LX4170_TRACE=1 in the environment)
  --help               show this help and exit
  --version            show the version and exit

With several printers connected, a command other than list and doctor needs --serial,
--port or --all; where serial numbers repeat or are missing, --port or --all.

Exit status: 0 success; 1 the printer could not be reached or reported a failure
(each message on standard error); 2 the command line is wrong; 3 apply --check found a
setting that would change (a failure on any printer still gives 1). With --all and no
printer of the model connected there is nothing to do: 0, with a line on standard
error. Every --json object carries "schema": 1, the version of its shape.</source>
        <translation>Aufruf: lx4170ctl [OPTION...] BEFEHL [ARGUMENT...]
Liest und ändert die Einstellungen, die ein Etikettendrucker Varnesk LX-4170QDW speichert.

Befehle:
%1
Einstellungen und ihre Werte:
%2
Ein Wert von length, full-cut oder half-cut darf ohne Vorzeichen, führende Null,
Nachkommastellen oder Einheit geschrieben werden, wenn er genau einen Wert bezeichnet:
1%, +1 und 1.0% stehen für +1.0%; 0.5mm, +0.5 und .5 für +0.5mm; 0 für den Nullwert.
Ein Wert von power oder command-mode darf auf seinen Anfang gekürzt werden, wenn dieser
genau einen Wert bezeichnet: esc, zim, ras. Groß- und Kleinschreibung spielt keine
Rolle, bei Einstellungen, Werten und Rücksetzgruppen. Ein Wert mit Leerzeichen steht in
Anführungszeichen: set command-mode "Zimbrel Template".

Optionen:
  --virtual ZUSTANDSDATEI  den virtuellen Drucker aus ZUSTANDSDATEI verwenden (wird
                           angelegt, wenn sie fehlt); mehrfach angegeben, ein Drucker
                           mehr; die Variable LX4170_VIRTUAL_PRINTER bewirkt dasselbe
                           (Dateien durch ':' getrennt)
  --serial NUMMER      den Drucker mit dieser Seriennummer verwenden
  --port PORT          den Drucker an dieser Stelle verwenden: sein USB-Portpfad, wie
                       list ihn zeigt (z. B. 1-2.3), oder die Zustandsdatei eines
                       virtuellen Druckers
  --all                den Befehl auf jedem angeschlossenen Drucker des Modells ausführen,
                       auf jedem einmal, nach seinem Port
  --json               ein JSON-Objekt auf der Standardausgabe ausgeben
  --lang SPRACHE       Sprache der Meldungen (%3); sonst nach LANG/LC_MESSAGES
  --verbose            das Protokoll des USB-Transports auf die Standardfehlerausgabe schreiben
                       (ebenso LX4170_TRACE=1 in der Umgebung)
  --help               diese Hilfe anzeigen und beenden
  --version            die Version anzeigen und beenden

Sind mehrere Drucker angeschlossen, braucht ein Befehl außer list und doctor --serial,
--port oder --all; wo Seriennummern sich wiederholen oder fehlen, --port oder --all.

Rückgabewert: 0 Erfolg; 1 der Drucker war nicht erreichbar oder meldete einen Fehler
(jede Meldung auf der Standardfehlerausgabe); 2 die Befehlszeile ist falsch; 3 apply
--check fand eine Einstellung, die sich ändern würde (ein Fehler auf irgendeinem Drucker
ergibt weiterhin 1). Mit --all und keinem angeschlossenen Drucker des Modells ist nichts
zu tun: 0, mit einer Zeile auf der Standardfehlerausgabe. Jedes --json-Objekt trägt
"schema": 1, die Version seiner Form.</translation>
    </message>
    <message id="CliNoAnswer">
        <source>The printer did not answer in %1 s. Check that it is switched on and connected by USB, then try again.</source>
        <translation>Der Drucker hat in %1 s nicht geantwortet. Prüfen Sie, ob er eingeschaltet und per USB angeschlossen ist, und versuchen Sie es noch einmal.</translation>
    </message>
    <message id="CliTryHelp">
        <source>Try 'lx4170ctl --help' for more information.</source>
        <translation>Mehr dazu mit 'lx4170ctl --help'.</translation>
    </message>
    <message id="CliNoCommand">
        <source>no command given</source>
        <translation>kein Befehl angegeben</translation>
    </message>
    <message id="CliUnknownCommand">
        <source>unknown command '%1'</source>
        <translation>unbekannter Befehl '%1'</translation>
    </message>
    <message id="CliUnknownOption">
        <source>unknown option '%1'</source>
        <translation>unbekannte Option '%1'</translation>
    </message>
    <message id="CliOptionNeedsValue">
        <source>option '%1' needs a value</source>
        <translation>die Option '%1' braucht einen Wert</translation>
    </message>
    <message id="CliOptionNotForCommand">
        <source>option '%1' cannot be used with '%2'</source>
        <translation>die Option '%1' gilt nicht für '%2'</translation>
    </message>
    <message id="CliWrongArguments">
        <source>wrong arguments for '%1'; usage: %2</source>
        <translation>falsche Argumente für '%1'; Aufruf: %2</translation>
    </message>
    <message id="CliUnknownSetting">
        <source>unknown setting '%1'; the settings are: %2</source>
        <translation>unbekannte Einstellung '%1'; die Einstellungen sind: %2</translation>
    </message>
    <message id="CliNoTestPrint">
        <source>'%1' has no test print; test prints exist for: %2</source>
        <translation>für '%1' gibt es keinen Testdruck; Testdrucke gibt es für: %2</translation>
    </message>
    <message id="CliValueNotInList">
        <source>'%1' is not a value of %2; the values are: %3</source>
        <translation>'%1' ist kein Wert von %2; die Werte sind: %3</translation>
    </message>
    <message id="CliUnknownResetGroup">
        <source>unknown reset group '%1'; the groups are: %2</source>
        <translation>unbekannte Gruppe '%1'; die Gruppen sind: %2</translation>
    </message>
    <message id="CliUnknownLanguage">
        <source>no messages in the language '%1', using English; the languages are: %2</source>
        <translation>keine Meldungen in der Sprache '%1', Englisch wird verwendet; die Sprachen sind: %2</translation>
    </message>
    <message id="CliVirtualInUse">
        <source>using the virtual printer kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>der virtuelle Drucker aus %1 wird verwendet (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliVirtualStateUnusable">
        <source>cannot use the virtual printer: %1</source>
        <translation>der virtuelle Drucker kann nicht verwendet werden: %1</translation>
    </message>
    <message id="CliTestPrintDone">
        <source>test pattern printed: %1 %2</source>
        <translation>Testmuster gedruckt: %1 %2</translation>
    </message>
    <message id="CliCoverOpen">
        <source>cover: open</source>
        <translation>Abdeckung: offen</translation>
    </message>
    <message id="CliCoverClosed">
        <source>cover: closed</source>
        <translation>Abdeckung: geschlossen</translation>
    </message>
    <message id="CliTapeMissing">
        <source>tape: none</source>
        <translation>Band: keines</translation>
    </message>
    <message id="CliTapeLoaded">
        <source>tape: loaded</source>
        <translation>Band: eingelegt</translation>
    </message>
    <message id="CliListNoSerial">
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message id="CliListNone">
        <source>no Varnesk LX-4170QDW printer found</source>
        <translation>kein Drucker Varnesk LX-4170QDW gefunden</translation>
    </message>
    <message id="CliListFailed">
        <source>the USB devices cannot be listed (code %1)</source>
        <translation>die USB-Geräte lassen sich nicht auflisten (Code %1)</translation>
    </message>
    <message id="AccessDeniedHelp">
        <source>You are not allowed to use the printer's USB device. Run 'lx4170ctl doctor' to see why and how to fix it.</source>
        <translation>Sie dürfen das USB-Gerät des Druckers nicht verwenden. 'lx4170ctl doctor' zeigt, woran es liegt und wie es sich beheben lässt.</translation>
    </message>
    <message id="RepliesUndecidedHelp">
        <source>The printer's replies could not be told apart from replies to another program's requests, so no value is shown. Wait until no print job is running and try again.</source>
        <translation>Die Antworten des Druckers ließen sich nicht von Antworten auf Anfragen eines anderen Programms unterscheiden, daher wird kein Wert gezeigt. Warten Sie, bis kein Druckauftrag mehr läuft, und versuchen Sie es erneut.</translation>
    </message>
    <message id="PrinterBusyHelp">
        <source>Another program is using the printer, for example a print job. Wait until it has finished and try again; 'lx4170ctl doctor' shows which program holds it.</source>
        <translation>Ein anderes Programm verwendet den Drucker, etwa ein Druckauftrag. Warten Sie, bis er fertig ist, und versuchen Sie es erneut; 'lx4170ctl doctor' zeigt, welches Programm ihn belegt.</translation>
    </message>
    <message id="Utf16ConverterMissingHelp">
        <source>The C library's text converter UTF-16LE is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>Der Textkonverter UTF-16LE der C-Bibliothek fehlt auf diesem System, daher lässt sich kein Drucker erkennen. Installieren Sie die Konvertermodule der C-Bibliothek (gconv; unter Debian das Paket libc6) neu und versuchen Sie es erneut.</translation>
    </message>
    <message id="MacRomanConverterMissingHelp">
        <source>The C library's text converter MACINTOSH (Mac Roman) is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>Der Textkonverter MACINTOSH (Mac Roman) der C-Bibliothek fehlt auf diesem System, daher lässt sich kein Drucker erkennen. Installieren Sie die Konvertermodule der C-Bibliothek (gconv; unter Debian das Paket libc6) neu und versuchen Sie es erneut.</translation>
    </message>
    <message id="DoctorOk">
        <source>ok: %1</source>
        <translation>ok: %1</translation>
    </message>
    <message id="DoctorNote">
        <source>note: %1</source>
        <translation>Hinweis: %1</translation>
    </message>
    <message id="DoctorProblem">
        <source>problem: %1</source>
        <translation>Problem: %1</translation>
    </message>
    <message id="DoctorAllClear">
        <source>nothing stands between you and the printer</source>
        <translation>nichts steht zwischen Ihnen und dem Drucker</translation>
    </message>
    <message id="DoctorProblemCount">
        <source>problems found: %1</source>
        <translation>gefundene Probleme: %1</translation>
    </message>
    <message id="DoctorNoVirtual">
        <source>no virtual printer in use: the commands use the printer on USB</source>
        <translation>kein virtueller Drucker in Gebrauch: die Befehle verwenden den Drucker am USB</translation>
    </message>
    <message id="DoctorVirtualByOption">
        <source>the virtual printer kept in %1 is in use (--virtual): the commands use it, not a printer on USB; leave out --virtual to use the printer</source>
        <translation>der virtuelle Drucker aus %1 ist in Gebrauch (--virtual): die Befehle verwenden ihn, nicht einen Drucker am USB; lassen Sie --virtual weg, um den Drucker zu verwenden</translation>
    </message>
    <message id="DoctorVirtualByVariable">
        <source>the virtual printer kept in %1 is in use (LX4170_VIRTUAL_PRINTER): the commands use it, not a printer on USB; unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>der virtuelle Drucker aus %1 ist in Gebrauch (LX4170_VIRTUAL_PRINTER): die Befehle verwenden ihn, nicht einen Drucker am USB; entfernen Sie LX4170_VIRTUAL_PRINTER, um den Drucker zu verwenden</translation>
    </message>
    <message id="DoctorVirtualStateUnusable">
        <source>the virtual printer cannot be used: %1; correct the file, or remove it to start again with the printer's defaults</source>
        <translation>der virtuelle Drucker lässt sich nicht verwenden: %1; berichtigen Sie die Datei, oder löschen Sie sie, um mit den Standardwerten des Druckers neu zu beginnen</translation>
    </message>
    <message id="DoctorVirtualNotConnected">
        <source>the virtual printer is switched to not connected: set faults.connected to true in %1</source>
        <translation>der virtuelle Drucker ist auf „nicht angeschlossen“ gestellt: setzen Sie faults.connected in %1 auf true</translation>
    </message>
    <message id="DoctorVirtualOtherModel">
        <source>the virtual printer reports itself as %1 %2, so the commands do not find it: set the identity in %3 to Varnesk LX-4170QDW</source>
        <translation>der virtuelle Drucker meldet sich als %1 %2, daher finden ihn die Befehle nicht: setzen Sie die Kennung in %3 auf Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorVirtualReplyNone">
        <source>the virtual printer is switched never to answer: set faults.reply to "normal" in %1</source>
        <translation>der virtuelle Drucker ist so gestellt, dass er nie antwortet: setzen Sie faults.reply in %1 auf "normal"</translation>
    </message>
    <message id="DoctorVirtualReplyShort">
        <source>the virtual printer is switched to answer with 16 of the 32 bytes: set faults.reply to "normal" in %1</source>
        <translation>der virtuelle Drucker ist so gestellt, dass er nur 16 der 32 Bytes antwortet: setzen Sie faults.reply in %1 auf "normal"</translation>
    </message>
    <message id="DoctorVirtualReplyLate">
        <source>the virtual printer answers after %1 ms (faults.reply in %2): every command waits that long</source>
        <translation>der virtuelle Drucker antwortet erst nach %1 ms (faults.reply in %2): jeder Befehl wartet so lange</translation>
    </message>
    <message id="DoctorVirtualIgnoresSet">
        <source>the virtual printer is switched to keep its old values when a setting is written: set faults.ignore_set to false in %1</source>
        <translation>der virtuelle Drucker ist so gestellt, dass er beim Schreiben einer Einstellung den alten Wert behält: setzen Sie faults.ignore_set in %1 auf false</translation>
    </message>
    <message id="DoctorVirtualCoverOpen">
        <source>the virtual printer reports its cover open, so test prints are refused (status.cover_open in %1)</source>
        <translation>der virtuelle Drucker meldet die Abdeckung offen, daher werden Testdrucke abgelehnt (status.cover_open in %1)</translation>
    </message>
    <message id="DoctorVirtualNoTape">
        <source>the virtual printer reports no tape, so test prints are refused (status.no_tape in %1)</source>
        <translation>der virtuelle Drucker meldet kein Band, daher werden Testdrucke abgelehnt (status.no_tape in %1)</translation>
    </message>
    <message id="DoctorVirtualReady">
        <source>the virtual printer answers as a Varnesk LX-4170QDW</source>
        <translation>der virtuelle Drucker antwortet als Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorUsbSkipped">
        <source>the printer on USB was not checked, since the virtual printer is in use</source>
        <translation>der Drucker am USB wurde nicht geprüft, da der virtuelle Drucker in Gebrauch ist</translation>
    </message>
    <message id="DoctorUsbListFailed">
        <source>the USB devices cannot be listed (code %1): is this a machine with USB?</source>
        <translation>die USB-Geräte lassen sich nicht auflisten (Code %1): hat dieser Rechner USB?</translation>
    </message>
    <message id="DoctorNoPrinter">
        <source>no Varnesk LX-4170QDW printer on USB: connect it with a USB cable and switch it on</source>
        <translation>kein Drucker Varnesk LX-4170QDW am USB: schließen Sie ihn mit einem USB-Kabel an und schalten Sie ihn ein</translation>
    </message>
    <message id="DoctorPrinterFound">
        <source>a Varnesk LX-4170QDW is on USB: bus %1, address %2, serial number %3</source>
        <translation>ein Varnesk LX-4170QDW ist am USB: Bus %1, Adresse %2, Seriennummer %3</translation>
    </message>
    <message id="DoctorCanOpen">
        <source>you may open its USB device %1</source>
        <translation>Sie dürfen sein USB-Gerät %1 öffnen</translation>
    </message>
    <message id="DoctorNoAccess">
        <source>you may not open its USB device %1 (owner %2, group %3, mode %4): %5</source>
        <translation>Sie dürfen sein USB-Gerät %1 nicht öffnen (Eigentümer %2, Gruppe %3, Modus %4): %5</translation>
    </message>
    <message id="DoctorFixInstallRule">
        <source>install the udev rule (the lx4170-settings package does), then run as root: %1</source>
        <translation>installieren Sie die udev-Regel (das Paket lx4170-settings tut es), dann führen Sie als root aus: %1</translation>
    </message>
    <message id="DoctorFixNoSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard, and no one is logged in there; log in there, or have root add you to the group %1 (as root: usermod -aG %1 %2, then log in again), or run as root</source>
        <translation>die udev-Regel hat das Gerät dem Benutzer an Bildschirm und Tastatur des Rechners gegeben, und dort ist niemand angemeldet; melden Sie sich dort an, lassen Sie sich von root in die Gruppe %1 aufnehmen (als root: usermod -aG %1 %2, dann neu anmelden) oder arbeiten Sie als root</translation>
    </message>
    <message id="DoctorFixNotSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard (%1), and that is not you; log in there, or have root add you to the group %2 (as root: usermod -aG %2 %3, then log in again), or run as root</source>
        <translation>die udev-Regel hat das Gerät dem Benutzer an Bildschirm und Tastatur des Rechners gegeben (%1), und das sind nicht Sie; melden Sie sich dort an, lassen Sie sich von root in die Gruppe %2 aufnehmen (als root: usermod -aG %2 %3, dann neu anmelden) oder arbeiten Sie als root</translation>
    </message>
    <message id="DoctorFixReload">
        <source>the udev rule is installed but has not reached the device; run as root: %1, or plug the printer in again; the rule gives access to the user at the computer's own screen and keyboard only</source>
        <translation>die udev-Regel ist installiert, hat das Gerät aber nicht erreicht; führen Sie als root aus: %1, oder stecken Sie den Drucker neu ein; die Regel gibt nur dem Benutzer an Bildschirm und Tastatur des Rechners selbst Zugriff</translation>
    </message>
    <message id="DoctorCannotOpen">
        <source>its USB device %1 cannot be opened (code %2): unplug the printer and plug it in again</source>
        <translation>sein USB-Gerät %1 lässt sich nicht öffnen (Code %2): ziehen Sie den Drucker ab und stecken Sie ihn wieder ein</translation>
    </message>
    <message id="DoctorRuleInstalled">
        <source>the udev rule is installed: %1</source>
        <translation>die udev-Regel ist installiert: %1</translation>
    </message>
    <message id="DoctorRuleMissing">
        <source>the udev rule %1 is not installed, so only root may open the printer: install the lx4170-settings package, then run as root: %2</source>
        <translation>die udev-Regel %1 ist nicht installiert, daher darf nur root den Drucker öffnen: installieren Sie das Paket lx4170-settings, dann führen Sie als root aus: %2</translation>
    </message>
    <message id="DoctorDriverBound">
        <source>the kernel driver %1 is bound to its printer interface: that is fine: the commands share the printer with it</source>
        <translation>der Kernel-Treiber %1 ist an seine Druckerschnittstelle gebunden: das ist in Ordnung: die Befehle teilen sich den Drucker mit ihm</translation>
    </message>
    <message id="DoctorDriverBoundUnnamed">
        <source>a kernel driver is bound to its printer interface: that is fine: the commands share the printer with it</source>
        <translation>ein Kernel-Treiber ist an seine Druckerschnittstelle gebunden: das ist in Ordnung: die Befehle teilen sich den Drucker mit ihm</translation>
    </message>
    <message id="DoctorNoDriver">
        <source>no kernel driver is bound to its printer interface</source>
        <translation>kein Kernel-Treiber ist an seine Druckerschnittstelle gebunden</translation>
    </message>
    <message id="DoctorDriverUnchecked">
        <source>whether a kernel driver is bound cannot be checked without access to the device</source>
        <translation>ob ein Kernel-Treiber gebunden ist, lässt sich ohne Zugriff auf das Gerät nicht prüfen</translation>
    </message>
    <message id="DoctorNotHeld">
        <source>no other program holds its printer interface</source>
        <translation>kein anderes Programm belegt seine Druckerschnittstelle</translation>
    </message>
    <message id="DoctorHeldUnchecked">
        <source>whether another program holds its printer interface cannot be checked without access to the device</source>
        <translation>ob ein anderes Programm seine Druckerschnittstelle belegt, lässt sich ohne Zugriff auf das Gerät nicht prüfen</translation>
    </message>
    <message id="DoctorHeldByPrintJob">
        <source>a print job holds its printer interface (%1): wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>ein Druckauftrag belegt seine Druckerschnittstelle (%1): warten Sie, bis er fertig ist (lpstat -o listet die Aufträge), dann versuchen Sie es erneut</translation>
    </message>
    <message id="DoctorHeldBy">
        <source>another program holds its printer interface: %1; wait until it has finished, or end it</source>
        <translation>ein anderes Programm belegt seine Druckerschnittstelle: %1; warten Sie, bis es fertig ist, oder beenden Sie es</translation>
    </message>
    <message id="DoctorHeldByUnknown">
        <source>another program holds its printer interface, perhaps a print job: wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>ein anderes Programm belegt seine Druckerschnittstelle, vielleicht ein Druckauftrag: warten Sie, bis er fertig ist (lpstat -o listet die Aufträge), dann versuchen Sie es erneut</translation>
    </message>
    <message id="DoctorHeldThroughDriver">
        <source>a program prints through the kernel driver (%1): wait until it has finished, then try again</source>
        <translation>ein Programm druckt über den Kernel-Treiber (%1): warten Sie, bis es fertig ist, dann versuchen Sie es erneut</translation>
    </message>
    <message id="DoctorClaimFailed">
        <source>whether another program holds its printer interface is not known: claiming it failed (code %1)</source>
        <translation>ob ein anderes Programm seine Druckerschnittstelle belegt, ist nicht bekannt: sie ließ sich nicht belegen (Code %1)</translation>
    </message>
    <message id="DoctorProcess">
        <source>%1, process %2</source>
        <translation>%1, Prozess %2</translation>
    </message>
    <message id="DoctorQueues">
        <source>print queue of the model installed: %1 (the window offers it)</source>
        <translation>Druckerwarteschlange des Modells installiert: %1 (das Fenster bietet sie an)</translation>
    </message>
    <message id="DoctorNoQueue">
        <source>no print queue of the model is installed; only the window's printer name needs one: start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>keine Druckerwarteschlange des Modells ist installiert; nur der Druckername des Fensters braucht eine: starten Sie das Fenster als lx4170-settings "%1", oder richten Sie den Drucker in den Druckereinstellungen des Systems mit einem Treiber ein, dessen Hersteller und Modell mit %1 beginnt</translation>
    </message>
    <message id="DoctorNoPrintSystem">
        <source>the print queues cannot be listed: the print system's library cannot be loaded (%1): install libcups2 (as root: apt install libcups2)</source>
        <translation>die Druckerwarteschlangen lassen sich nicht auflisten: die Bibliothek des Drucksystems lässt sich nicht laden (%1): installieren Sie libcups2 (als root: apt install libcups2)</translation>
    </message>
    <message id="DoctorFixInstallPrintSystem">
        <source>install libcups2 (as root: apt install libcups2)</source>
        <translation>installieren Sie libcups2 (als root: apt install libcups2)</translation>
    </message>
    <message id="CliHelpList">
        <source>list the printers of this model: bus, address, serial number
and whether you may open them (ok, no permission, busy)</source>
        <translation>die Drucker dieses Modells auflisten: Bus, Adresse, Seriennummer
und ob Sie sie öffnen dürfen (ok, keine Berechtigung, belegt)</translation>
    </message>
    <message id="CliHelpGet">
        <source>show settings (all five when none is named)</source>
        <translation>Einstellungen anzeigen (alle fünf, wenn keine genannt ist)</translation>
    </message>
    <message id="CliHelpSet">
        <source>write a setting, then show the value read back</source>
        <translation>eine Einstellung schreiben und den zurückgelesenen Wert anzeigen</translation>
    </message>
    <message id="CliHelpReset">
        <source>reset power and command-mode (basic), or length,
full-cut and half-cut (calibration) to their defaults</source>
        <translation>power und command-mode (basic) oder length, full-cut und
half-cut (calibration) auf ihre Standardwerte zurücksetzen</translation>
    </message>
    <message id="CliHelpTestPrint">
        <source>print the test pattern of length, full-cut or half-cut
with VALUE, without storing the value</source>
        <translation>das Testmuster von length, full-cut oder half-cut mit WERT
drucken, ohne den Wert zu speichern</translation>
    </message>
    <message id="CliHelpStatus">
        <source>show whether the cover is open and a tape is loaded</source>
        <translation>anzeigen, ob die Abdeckung offen und ein Band eingelegt ist</translation>
    </message>
    <message id="CliHelpApply">
        <source>write the settings of a profile (a JSON object as get --json
prints it; - reads standard input) that differ from the
printer's; with --check only show what would change</source>
        <translation>die Einstellungen eines Profils schreiben (ein JSON-Objekt, wie
get --json es ausgibt; - liest die Standardeingabe), die von
denen des Druckers abweichen; mit --check nur zeigen, was sich
ändern würde</translation>
    </message>
    <message id="CliHelpDoctor">
        <source>what stands between you and the printer, and how to fix it</source>
        <translation>was zwischen Ihnen und dem Drucker steht, und wie es sich beheben lässt</translation>
    </message>
    <message id="CliSeveralPrinters">
        <source>%1 printers of the model are connected (serial numbers %2); nothing was sent: choose one with --serial SERIAL or --port PORT, or use --all for every one</source>
        <translation>%1 Drucker des Modells sind angeschlossen (Seriennummern %2); nichts wurde gesendet: wählen Sie einen mit --serial SERIENNUMMER oder --port PORT, oder verwenden Sie --all für jeden</translation>
    </message>
    <message id="CliUnknownSerial">
        <source>no connected printer of the model has the serial number %1; the serial numbers connected: %2</source>
        <translation>kein angeschlossener Drucker des Modells hat die Seriennummer %1; angeschlossen sind: %2</translation>
    </message>
    <message id="CliOptionsConflict">
        <source>options '%1' and '%2' cannot be used together</source>
        <translation>die Optionen '%1' und '%2' lassen sich nicht zusammen verwenden</translation>
    </message>
    <message id="CliProfileUnreadable">
        <source>cannot read the profile %1: %2</source>
        <translation>das Profil %1 lässt sich nicht lesen: %2</translation>
    </message>
    <message id="CliProfileNotAnObject">
        <source>the profile %1 is not a JSON object such as get --json prints</source>
        <translation>das Profil %1 ist kein JSON-Objekt, wie get --json es ausgibt</translation>
    </message>
    <message id="CliProfileUnknownKeys">
        <source>the profile %1 holds keys that are not settings: %2; the settings are: %3</source>
        <translation>das Profil %1 enthält Schlüssel, die keine Einstellungen sind: %2; die Einstellungen sind: %3</translation>
    </message>
    <message id="CliApplyChanged">
        <source>%1: %2 -&gt; %3 (changed)</source>
        <translation>%1: %2 -&gt; %3 (geändert)</translation>
    </message>
    <message id="CliApplyUnchanged">
        <source>%1: %2 (unchanged)</source>
        <translation>%1: %2 (unverändert)</translation>
    </message>
    <message id="CliApplyWouldChange">
        <source>%1: %2 -&gt; %3 (would change)</source>
        <translation>%1: %2 -&gt; %3 (würde geändert)</translation>
    </message>
    <message id="CliApplyNotRead">
        <source>nothing was written, since not every setting of the profile could be read from the printer</source>
        <translation>nichts wurde geschrieben, da sich nicht jede Einstellung des Profils vom Drucker lesen ließ</translation>
    </message>
    <message id="CliSettingNotRead">
        <source>%1: not read</source>
        <translation>%1: nicht gelesen</translation>
    </message>
    <message id="CliReadBackDiffers">
        <source>%1: %2 was asked for, but the printer holds %3</source>
        <translation>%1: %2 war verlangt, aber der Drucker hält %3</translation>
    </message>
    <message id="CliCannotWriteOutput">
        <source>cannot write to standard output: %1</source>
        <translation>die Standardausgabe lässt sich nicht schreiben: %1</translation>
    </message>
    <message id="DoctorFixLeaveOption">
        <source>leave out --virtual to use the printer</source>
        <translation>lassen Sie --virtual weg, um den Drucker zu verwenden</translation>
    </message>
    <message id="DoctorFixUnsetVariable">
        <source>unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>entfernen Sie LX4170_VIRTUAL_PRINTER, um den Drucker zu verwenden</translation>
    </message>
    <message id="DoctorFixStateFile">
        <source>correct the file, or remove it to start again with the printer's defaults</source>
        <translation>berichtigen Sie die Datei, oder löschen Sie sie, um mit den Standardwerten des Druckers neu zu beginnen</translation>
    </message>
    <message id="DoctorFixConnected">
        <source>set faults.connected to true in %1</source>
        <translation>setzen Sie faults.connected in %1 auf true</translation>
    </message>
    <message id="DoctorFixIdentity">
        <source>set the identity in %1 to Varnesk LX-4170QDW</source>
        <translation>setzen Sie die Kennung in %1 auf Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorFixReply">
        <source>set faults.reply to "normal" in %1</source>
        <translation>setzen Sie faults.reply in %1 auf "normal"</translation>
    </message>
    <message id="DoctorFixIgnoreSet">
        <source>set faults.ignore_set to false in %1</source>
        <translation>setzen Sie faults.ignore_set in %1 auf false</translation>
    </message>
    <message id="DoctorFixConnect">
        <source>connect it with a USB cable and switch it on</source>
        <translation>schließen Sie ihn mit einem USB-Kabel an und schalten Sie ihn ein</translation>
    </message>
    <message id="DoctorFixReplug">
        <source>unplug the printer and plug it in again</source>
        <translation>ziehen Sie den Drucker ab und stecken Sie ihn wieder ein</translation>
    </message>
    <message id="DoctorFixRuleMissing">
        <source>install the lx4170-settings package, then run as root: %1</source>
        <translation>installieren Sie das Paket lx4170-settings, dann führen Sie als root aus: %1</translation>
    </message>
    <message id="DoctorFixWaitForJob">
        <source>wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>warten Sie, bis er fertig ist (lpstat -o listet die Aufträge), dann versuchen Sie es erneut</translation>
    </message>
    <message id="DoctorFixEndProgram">
        <source>wait until it has finished, or end it</source>
        <translation>warten Sie, bis es fertig ist, oder beenden Sie es</translation>
    </message>
    <message id="DoctorFixWaitForDriver">
        <source>wait until it has finished, then try again</source>
        <translation>warten Sie, bis es fertig ist, dann versuchen Sie es erneut</translation>
    </message>
    <message id="DoctorFixAddQueue">
        <source>start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>starten Sie das Fenster als lx4170-settings "%1", oder richten Sie den Drucker in den Druckereinstellungen des Systems mit einem Treiber ein, dessen Hersteller und Modell mit %1 beginnt</translation>
    </message>
    <message id="CliArgumentsGet">
        <source>[SETTING...]</source>
        <translation>[EINSTELLUNG...]</translation>
    </message>
    <message id="CliArgumentsSet">
        <source>SETTING VALUE</source>
        <translation>EINSTELLUNG WERT</translation>
    </message>
    <message id="CliArgumentsReset">
        <source>basic|calibration</source>
        <translation>basic|calibration</translation>
    </message>
    <message id="CliArgumentsTestPrint">
        <source>length|full-cut|half-cut VALUE</source>
        <translation>length|full-cut|half-cut WERT</translation>
    </message>
    <message id="CliArgumentsApply">
        <source>[--check] FILE</source>
        <translation>[--check] DATEI</translation>
    </message>
    <message id="CliSharedSerial">
        <source>warning: the printers at %2 share the serial number %1; choose one of them with --port PORT</source>
        <translation>Warnung: die Drucker an %2 haben dieselbe Seriennummer %1; wählen Sie einen davon mit --port PORT</translation>
    </message>
    <message id="CliSeveralPrintersByPort">
        <source>%1 printers of the model are connected, not all with a serial number of their own (ports %2); nothing was sent: choose one with --port PORT, or use --all for every one</source>
        <translation>%1 Drucker des Modells sind angeschlossen, nicht alle mit eigener Seriennummer (Ports %2); nichts wurde gesendet: wählen Sie einen mit --port PORT, oder verwenden Sie --all für jeden</translation>
    </message>
    <message id="CliSerialNotUnique">
        <source>%1 connected printers have the serial number %2 (ports %3); nothing was sent: choose one with --port PORT</source>
        <translation>%1 angeschlossene Drucker haben die Seriennummer %2 (Ports %3); nichts wurde gesendet: wählen Sie einen mit --port PORT</translation>
    </message>
    <message id="CliNoPrinterAtPort">
        <source>no connected printer of the model is at %1; the ports connected: %2</source>
        <translation>an %1 ist kein Drucker des Modells angeschlossen; angeschlossen sind: %2</translation>
    </message>
    <message id="CliNoPrinterAtPortWithSerial">
        <source>no connected printer of the model at %1 has the serial number %2; the ports connected: %3</source>
        <translation>kein angeschlossener Drucker des Modells an %1 hat die Seriennummer %2; angeschlossen sind: %3</translation>
    </message>
    <message id="DoctorSharedSerial">
        <source>the printers at %2 share the serial number %1: commands choose one of them with --port PORT, and --all reaches each once</source>
        <translation>die Drucker an %2 haben dieselbe Seriennummer %1: Befehle wählen einen davon mit --port PORT, und --all erreicht jeden einmal</translation>
    </message>
    <message id="CliAllNoPrinter">
        <source>no Varnesk LX-4170QDW printer is connected: nothing to do</source>
        <translation>kein Drucker Varnesk LX-4170QDW ist angeschlossen: nichts zu tun</translation>
    </message>
    <message id="CliProfileSchemaUnknown">
        <source>the profile %1 has "schema": %2, but this lx4170ctl reads profiles of schema %3 (or without "schema")</source>
        <translation>das Profil %1 hat "schema": %2, aber dieses lx4170ctl liest Profile mit Schema %3 (oder ohne "schema")</translation>
    </message>
    <message id="CliHelpCompletion">
        <source>print the completion script for bash, zsh or fish</source>
        <translation>das Vervollständigungsskript für bash, zsh oder fish ausgeben</translation>
    </message>
    <message id="CliArgumentsCompletion">
        <source>bash|zsh|fish</source>
        <translation>bash|zsh|fish</translation>
    </message>
    <message id="CliListPort">
        <source>PORT</source>
        <translation>PORT</translation>
    </message>
    <message id="CliListBus">
        <source>BUS</source>
        <translation>BUS</translation>
    </message>
    <message id="CliListAddress">
        <source>ADDRESS</source>
        <translation>ADRESSE</translation>
    </message>
    <message id="CliListSerial">
        <source>SERIAL</source>
        <translation>SERIENNUMMER</translation>
    </message>
    <message id="CliListProduct">
        <source>PRODUCT</source>
        <translation>PRODUKT</translation>
    </message>
    <message id="CliListRelease">
        <source>RELEASE</source>
        <translation>VERSION</translation>
    </message>
    <message id="CliListAccess">
        <source>ACCESS</source>
        <translation>ZUGRIFF</translation>
    </message>
    <message id="CliListDeviceId">
        <source>DEVICE ID</source>
        <translation>GERÄTE-ID</translation>
    </message>
    <message id="CliListAccessOk">
        <source>you may open it</source>
        <translation>Sie dürfen ihn öffnen</translation>
    </message>
    <message id="CliListAccessBusy">
        <source>another program is using it</source>
        <translation>ein anderes Programm verwendet ihn</translation>
    </message>
    <message id="CliListAccessNoPermission">
        <source>no permission (code %1)</source>
        <translation>keine Berechtigung (Code %1)</translation>
    </message>
    <message id="CliListAccessCannotOpen">
        <source>cannot be opened (code %1)</source>
        <translation>lässt sich nicht öffnen (Code %1)</translation>
    </message>
    <message id="CliNotAskedAfterNoAnswer">
        <source>%1 was not read: the printer gave no answer to the read of %2, so it was not asked again</source>
        <translation>%1 wurde nicht gelesen: der Drucker hat auf das Lesen von %2 nicht geantwortet und wurde nicht weiter gefragt</translation>
    </message>
    <message id="StatusChosen">
        <source>The chosen printer</source>
        <translation>Der gewählte Drucker</translation>
    </message>
    <message id="StatusRunning">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="StatusStopped">
        <source>%1: stopped; the values not read show as unknown</source>
        <translation>%1: abgebrochen; nicht gelesene Werte sind unbekannt</translation>
    </message>
    <message id="StatusUnplugged">
        <source>%1 was unplugged; connect it again, or choose another printer</source>
        <translation>%1 wurde getrennt; schließen Sie ihn wieder an oder wählen Sie einen anderen Drucker</translation>
    </message>
    <message id="PrinterChoicePlaceholder">
        <source>Choose a printer</source>
        <translation>Drucker wählen</translation>
    </message>
    <message id="SaveSettingsMenuTitle">
        <source>Save Settings…</source>
        <translation>Einstellungen speichern…</translation>
    </message>
    <message id="ApplySettingsMenuTitle">
        <source>Apply Settings…</source>
        <translation>Einstellungen anwenden…</translation>
    </message>
    <message id="ProfileFileFilter">
        <source>Settings profiles (*.json)</source>
        <translation>Einstellungsprofile (*.json)</translation>
    </message>
    <message id="ProfileSaveTitle">
        <source>Save the printer's settings</source>
        <translation>Einstellungen des Druckers speichern</translation>
    </message>
    <message id="ProfileApplyTitle">
        <source>Apply settings from a file</source>
        <translation>Einstellungen aus einer Datei anwenden</translation>
    </message>
    <message id="ProfileSaveProgress">
        <source>Reading the settings to save them…</source>
        <translation>Die Einstellungen werden zum Speichern gelesen…</translation>
    </message>
    <message id="ProfileApplyProgress">
        <source>Applying the settings of the profile…</source>
        <translation>Die Einstellungen des Profils werden angewendet…</translation>
    </message>
    <message id="ProfileSaved">
        <source>The settings were saved in %1.</source>
        <translation>Die Einstellungen wurden in %1 gespeichert.</translation>
    </message>
    <message id="ProfileNotRead">
        <source>Not every setting could be read: nothing was saved.</source>
        <translation>Nicht alle Einstellungen konnten gelesen werden: es wurde nichts gespeichert.</translation>
    </message>
    <message id="ProfileNotWritten">
        <source>The settings could not be saved in %1: %2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message id="ProfileChanged">
        <source>Changed:</source>
        <translation>Geändert:</translation>
    </message>
    <message id="ProfileUnchanged">
        <source>The printer already holds every setting of the profile.</source>
        <translation>Der Drucker hat schon alle Einstellungen des Profils.</translation>
    </message>
    <message id="ProfileNotApplied">
        <source>Not every setting could be read or written; the messages shown said which.</source>
        <translation>Nicht alle Einstellungen konnten gelesen oder geschrieben werden; die angezeigten Meldungen nennen sie.</translation>
    </message>
    <message id="ProfileApplyEvery">
        <source>Apply the profile to every connected printer of the model as well (%1)?</source>
        <translation>Das Profil auch auf jeden angeschlossenen Drucker des Modells anwenden (%1)?</translation>
    </message>
    <message id="ProfileApplyEveryButton">
        <source>Apply to Every Printer</source>
        <translation>Auf jeden Drucker anwenden</translation>
    </message>
    <message id="ProfileApplyChosenButton">
        <source>Only the Chosen Printer</source>
        <translation>Nur der gewählte Drucker</translation>
    </message>
    <message id="WindowHelp">
        <source>Usage: lx4170-settings [--verbose] ["Varnesk LX-4170QDW"]

The settings window of the Varnesk LX-4170QDW label printer.

  "Varnesk LX-4170QDW"  start at once, without choosing a print queue
  --verbose             write the trace of every USB exchange on standard error
  -h, --help            show this help and end
  --version             show the version and end

LX4170_VIRTUAL_PRINTER=STATEFILE lx4170-settings "Varnesk LX-4170QDW"
  starts the window with a virtual printer instead of one on USB.</source>
        <translation>Aufruf: lx4170-settings [--verbose] ["Varnesk LX-4170QDW"]

Das Einstellungsfenster des Etikettendruckers Varnesk LX-4170QDW.

  "Varnesk LX-4170QDW"  sofort starten, ohne eine Druckwarteschlange zu wählen
  --verbose             den Ablauf jedes USB-Austauschs auf die Standardfehlerausgabe schreiben
  -h, --help            diese Hilfe zeigen und beenden
  --version             die Version zeigen und beenden

LX4170_VIRTUAL_PRINTER=ZUSTANDSDATEI lx4170-settings "Varnesk LX-4170QDW"
  startet das Fenster mit einem virtuellen Drucker statt mit einem am USB.</translation>
    </message>
    <message id="StatusChosenConnected">
        <source>The chosen printer is connected</source>
        <translation>Der gewählte Drucker ist angeschlossen</translation>
    </message>
    <message id="CliValueAmbiguous">
        <source>'%1' could be more than one value of %2: %3; write more of it</source>
        <translation>'%1' kann mehr als ein Wert von %2 sein: %3; schreiben Sie mehr davon</translation>
    </message>
    <message id="CliQuoteTheValue">
        <source>wrong arguments for 'set': it takes one value, and a value with a blank goes in quotes: lx4170ctl set %1 "%2"</source>
        <translation>falsche Argumente für 'set': es nimmt einen Wert, und ein Wert mit Leerzeichen steht in Anführungszeichen: lx4170ctl set %1 "%2"</translation>
    </message>
    <message id="CliNoPrinter">
        <source>no %1 is connected by USB; lx4170ctl list shows what is connected, lx4170ctl doctor says why, and lx4170ctl --virtual FILE get tries the tool without a printer</source>
        <translation>kein %1 ist über USB angeschlossen; lx4170ctl list zeigt, was angeschlossen ist, lx4170ctl doctor sagt, warum, und lx4170ctl --virtual DATEI get probiert das Programm ohne Drucker aus</translation>
    </message>
    <message id="CliPrinterUnidentified">
        <source>a printer-class USB device at port %1 did not say who it is (its identity request failed twice): it may be busy; try again in a moment, and if it goes on, unplug it and plug it in again</source>
        <translation>ein USB-Gerät der Druckerklasse an Port %1 hat nicht gesagt, wer es ist (seine Kennungsanfrage ist zweimal gescheitert): es ist vielleicht beschäftigt; versuchen Sie es gleich noch einmal, und wenn es so bleibt, ziehen Sie es ab und stecken Sie es wieder ein</translation>
    </message>
    <message id="CliVirtualsInUse">
        <source>using the virtual printers kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>die virtuellen Drucker aus %1 werden verwendet (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliProfileFolder">
        <source>the profile %1 is a folder; name the file that get --json wrote</source>
        <translation>das Profil %1 ist ein Ordner; geben Sie die Datei an, die get --json geschrieben hat</translation>
    </message>
    <message id="CliProfileNotAFile">
        <source>the profile %1 is not a regular file; a profile is read from a file, a FIFO or standard input (-)</source>
        <translation>das Profil %1 ist keine gewöhnliche Datei; ein Profil wird aus einer Datei, einem FIFO oder der Standardeingabe (-) gelesen</translation>
    </message>
    <message id="CliProfileTooLarge">
        <source>the profile %1 is larger than 1 MiB; a profile that get --json wrote has a few hundred bytes</source>
        <translation>das Profil %1 ist größer als 1 MiB; ein Profil, das get --json geschrieben hat, hat einige hundert Bytes</translation>
    </message>
    <message id="CliProfileDuplicateKey">
        <source>the profile %1 holds the key "%2" more than once (again on line %3); each key may appear once in its object</source>
        <translation>das Profil %1 enthält den Schlüssel "%2" mehrmals (erneut in Zeile %3); jeder Schlüssel darf in seinem Objekt nur einmal vorkommen</translation>
    </message>
    <message id="CliProfileMalformed">
        <source>the profile %1 is not valid JSON at line %2, column %3</source>
        <translation>das Profil %1 ist kein gültiges JSON, in Zeile %2, Spalte %3</translation>
    </message>
    <message id="CliProfileFromFailedRead">
        <source>the profile %1 comes from a read that failed (its "errors" list is not empty); save a new one with lx4170ctl get --json</source>
        <translation>das Profil %1 stammt von einem fehlgeschlagenen Lesen (seine Liste "errors" ist nicht leer); speichern Sie ein neues mit lx4170ctl get --json</translation>
    </message>
    <message id="CliProfileFromFailedReadNotRead">
        <source>the profile %1 comes from a read that failed; these settings were not read: %2; save a new one with lx4170ctl get --json</source>
        <translation>das Profil %1 stammt von einem fehlgeschlagenen Lesen; diese Einstellungen wurden nicht gelesen: %2; speichern Sie ein neues mit lx4170ctl get --json</translation>
    </message>
    <message id="CliWireLogNotWritten">
        <source>the virtual printer's wire log was not written: %1; the exchanges went on without it</source>
        <translation>das Leitungsprotokoll des virtuellen Druckers wurde nicht geschrieben: %1; der Austausch lief ohne es weiter</translation>
    </message>
    <message id="CliDidYouMean">
        <source>; did you mean '%1'?</source>
        <translation>; meinten Sie „%1“?</translation>
    </message>
    <message id="CliSetSwapped">
        <source>'%1' is a value of %2, not a setting; the setting comes first: lx4170ctl set %2 %1</source>
        <translation>„%1“ ist ein Wert von %2, keine Einstellung; die Einstellung kommt zuerst: lx4170ctl set %2 %1</translation>
    </message>
    <message id="CliVirtualNamesCommand">
        <source>option '--virtual' takes a state file, but '%1' is a command: name the state file before it (--virtual FILE %1), or write ./%1 for a state file of that name</source>
        <translation>die Option „--virtual“ nimmt eine Zustandsdatei, aber „%1“ ist ein Befehl: nennen Sie die Zustandsdatei davor (--virtual DATEI %1), oder schreiben Sie ./%1 für eine Zustandsdatei dieses Namens</translation>
    </message>
    <message id="CliNoVirtualPrinter">
        <source>no %1 is connected on the virtual bus; lx4170ctl doctor says why (a state file may set faults.connected to false, or another identity)</source>
        <translation>kein %1 ist am virtuellen Bus angeschlossen; lx4170ctl doctor sagt, warum (eine Zustandsdatei kann faults.connected auf false setzen oder eine andere Identität)</translation>
    </message>
    <message id="HelpMenuTitle">
        <source>&amp;Help</source>
        <translation>H&amp;ilfe</translation>
    </message>
    <message id="AboutVersion">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="AboutLicence">
        <source>Free software under the MIT License, without any warranty.</source>
        <translation>Freie Software unter der MIT-Lizenz, ohne jede Gewährleistung.</translation>
    </message>
    <message id="StatusStoppedShown">
        <source>%1: stopped; the values shown are the printer's</source>
        <translation>%1: abgebrochen; die angezeigten Werte sind die des Druckers</translation>
    </message>
    <message id="StatusStoppedSent">
        <source>%1: stopped after a new value of %2 was sent; it shows as unknown until it is read again</source>
        <translation>%1: abgebrochen, nachdem ein neuer Wert für %2 gesendet war; er bleibt unbekannt, bis er wieder gelesen wird</translation>
    </message>
    <message id="StatusTestPrinted">
        <source>%1: the test pattern for %2 was sent to the printer</source>
        <translation>%1: das Testmuster für %2 wurde an den Drucker gesendet</translation>
    </message>
    <message id="CliTraceVariableUnknown">
        <source>LX4170_TRACE=%1 is not understood and leaves the trace off; 1, yes, true or on turn it on, 0, no, false or off leave it off</source>
        <translation>LX4170_TRACE=%1 ist unbekannt, die Ablaufverfolgung bleibt aus; 1, yes, true oder on schalten sie ein, 0, no, false oder off lassen sie aus</translation>
    </message>
    <message id="CliApplyRefused">
        <source>%1: %2 -&gt; %3 refused (the printer holds %4)</source>
        <translation>%1: %2 -&gt; %3 abgelehnt (der Drucker hat %4)</translation>
    </message>
    <message id="CliApplyNotWritten">
        <source>%1: %2 (not written: %3)</source>
        <translation>%1: %2 (nicht geschrieben: %3)</translation>
    </message>
    <message id="CliFewerParallelRuns">
        <source>only %1 printers could be reached at a time (a limit on processes or threads); all %2 were reached, the others in turn, and nothing was left out</source>
        <translation>nur %1 Drucker konnten gleichzeitig erreicht werden (eine Grenze für Prozesse oder Threads); alle %2 wurden erreicht, die übrigen nacheinander, und nichts wurde ausgelassen</translation>
    </message>
</context>
</TS>
