<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name></name>
    <message id="MainWindowTitle">
        <source>LX-4170QDW Settings</source>
        <translation>LX-4170QDW Settings</translation>
    </message>
    <message id="Printer">
        <source>Printer:</source>
        <translation>Printer:</translation>
    </message>
    <message id="ExitButtonTitle">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="CurrentButtonTitle">
        <source>Read Current Settings</source>
        <translation>Read Current Settings</translation>
    </message>
    <message id="Basic">
        <source>Basic</source>
        <translation>Basic</translation>
    </message>
    <message id="Calibration">
        <source>Calibration</source>
        <translation>Calibration</translation>
    </message>
    <message id="ResetsButtonTitle">
        <source>Reset to Defaults</source>
        <translation>Reset to Defaults</translation>
    </message>
    <message id="PowerBoxName">
        <source>Power-On Behaviour</source>
        <translation>Power-On Behaviour</translation>
    </message>
    <message id="CurrentSetting">
        <source>Current value:</source>
        <translation>Current value:</translation>
    </message>
    <message id="Settings">
        <source>New value:</source>
        <translation>New value:</translation>
    </message>
    <message id="ApplyButtonTitle">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="CommandBoxName">
        <source>Command Mode</source>
        <translation>Command Mode</translation>
    </message>
    <message id="CurrentCommandSettings">
        <source>Current mode:</source>
        <translation>Current mode:</translation>
    </message>
    <message id="CommandSettings">
        <source>New mode:</source>
        <translation>New mode:</translation>
    </message>
    <message id="LengthBoxName">
        <source>Print Length Adjustment</source>
        <translation>Print Length Adjustment</translation>
    </message>
    <message id="TestPrintButtonTitle">
        <source>Test Print</source>
        <translation>Test Print</translation>
    </message>
    <message id="FullcutBoxName">
        <source>Full-Cut Position Adjustment</source>
        <translation>Full-Cut Position Adjustment</translation>
    </message>
    <message id="HalfcutBoxName">
        <source>Half-Cut Position Adjustment</source>
        <translation>Half-Cut Position Adjustment</translation>
    </message>
    <message id="Raster">
        <source>Raster</source>
        <translation>Raster</translation>
    </message>
    <message id="Unknown">
        <source>Unknown</source>
        <translation>Unknown</translation>
    </message>
    <message id="WindowMenuTitle">
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message id="ServicesMenuTitle">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="AboutMenuTitle">
        <source>About %@</source>
        <translation>About %@</translation>
    </message>
    <message id="hideMenuTitle">
        <source>Hide %@</source>
        <translation>Hide %@</translation>
    </message>
    <message id="hideOtherApplicationsMenuTitle">
        <source>Hide Others</source>
        <translation>Hide Others</translation>
    </message>
    <message id="unhideAllApplicationsMenuTitle">
        <source>Show All</source>
        <translation>Show All</translation>
    </message>
    <message id="terminateMenuTitle">
        <source>Quit %@</source>
        <translation>Quit %@</translation>
    </message>
    <message id="performMiniaturizeMenuTitle">
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message id="performZoomMenuTitle">
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message id="arrangeInFrontMenuTitle">
        <source>Bring All to Front</source>
        <translation>Bring All to Front</translation>
    </message>
    <message id="FileMenuTitle">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="VirtualPrinterWindowTitle">
        <source>%@ (virtual printer)</source>
        <translation>%@ (virtual printer)</translation>
    </message>
    <message id="StatusLineDescription">
        <source>Status line: what the window talks to</source>
        <translation>Status line: what the window talks to</translation>
    </message>
    <message id="StatusOnUsb">
        <source>LX-4170QDW, serial %1, on USB</source>
        <translation>LX-4170QDW, serial %1, on USB</translation>
    </message>
    <message id="StatusOnUsbNoSerial">
        <source>LX-4170QDW on USB</source>
        <translation>LX-4170QDW on USB</translation>
    </message>
    <message id="StatusVirtual">
        <source>Virtual printer (%1)</source>
        <translation>Virtual printer (%1)</translation>
    </message>
    <message id="StatusVirtualSerial">
        <source>Virtual printer (%1), serial %2</source>
        <translation>Virtual printer (%1), serial %2</translation>
    </message>
    <message id="StatusReading">
        <source>%1: reading the settings…</source>
        <translation>%1: reading the settings…</translation>
    </message>
    <message id="StatusArrived">
        <source>%1: connected, reading its settings…</source>
        <translation>%1: connected, reading its settings…</translation>
    </message>
    <message id="StatusNoPrinter">
        <source>No LX-4170QDW on USB: connect it and switch it on</source>
        <translation>No LX-4170QDW on USB: connect it and switch it on</translation>
    </message>
    <message id="StatusNoPrinterNoHotplug">
        <source>No LX-4170QDW on USB: connect it, switch it on, then choose Read Current Settings</source>
        <translation>No LX-4170QDW on USB: connect it, switch it on, then choose Read Current Settings</translation>
    </message>
    <message id="StatusVirtualUnplugged">
        <source>%1: not connected (its state file says "connected": false)</source>
        <translation>%1: not connected (its state file says "connected": false)</translation>
    </message>
    <message id="StatusNoAccess">
        <source>The printer is there but you may not use it: see lx4170ctl doctor</source>
        <translation>The printer is there but you may not use it: see lx4170ctl doctor</translation>
    </message>
    <message id="StatusBusy">
        <source>The printer is in use by another program</source>
        <translation>The printer is in use by another program</translation>
    </message>
    <message id="StatusNoAnswer">
        <source>%1: no answer; switch the printer on, or connect it again</source>
        <translation>%1: no answer; switch the printer on, or connect it again</translation>
    </message>
    <message id="PrinterChoiceName">
        <source>Printer to work with</source>
        <translation>Printer to work with</translation>
    </message>
    <message id="PrinterChoiceUsb">
        <source>Serial %1 (port %2)</source>
        <translation>Serial %1 (port %2)</translation>
    </message>
    <message id="PrinterChoiceVirtual">
        <source>Serial %1 (%2)</source>
        <translation>Serial %1 (%2)</translation>
    </message>
    <message id="PrinterChoiceNoSerial">
        <source>no serial number</source>
        <translation>no serial number</translation>
    </message>
    <message id="ProgressBar">
        <source>Talking to the Printer</source>
        <translation>Talking to the Printer</translation>
    </message>
    <message id="ProgressWindowTitle">
        <source>Reading the Settings</source>
        <translation>Reading the Settings</translation>
    </message>
    <message id="ProgressbarWindowMessage">
        <source>Reading the current settings from the printer…</source>
        <translation>Reading the current settings from the printer…</translation>
    </message>
    <message id="PowerOnProgress">
        <source>Writing the power-on behaviour to the printer…</source>
        <translation>Writing the power-on behaviour to the printer…</translation>
    </message>
    <message id="CommandProgress">
        <source>Writing the command mode to the printer…</source>
        <translation>Writing the command mode to the printer…</translation>
    </message>
    <message id="LengthProgress">
        <source>Writing the print length adjustment to the printer…</source>
        <translation>Writing the print length adjustment to the printer…</translation>
    </message>
    <message id="FullcutProgress">
        <source>Writing the full-cut position adjustment to the printer…</source>
        <translation>Writing the full-cut position adjustment to the printer…</translation>
    </message>
    <message id="HalfcutProgress">
        <source>Writing the half-cut position adjustment to the printer…</source>
        <translation>Writing the half-cut position adjustment to the printer…</translation>
    </message>
    <message id="ResetProgress">
        <source>Resetting the settings to their defaults…</source>
        <translation>Resetting the settings to their defaults…</translation>
    </message>
    <message id="TestPrintProgress">
        <source>Printing the test pattern…</source>
        <translation>Printing the test pattern…</translation>
    </message>
    <message id="OKButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="CancelButton">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="PrinterSelectionText">
        <source>Choose the printer to set up:</source>
        <translation>Choose the printer to set up:</translation>
    </message>
    <message id="Err_AppPrinterDirverNotInstalled">
        <source>No Varnesk LX-4170QDW printer is set up on this computer. Add the printer in the system's printer settings, then start this program again.</source>
        <translation>No Varnesk LX-4170QDW printer is set up on this computer. Add the printer in the system's printer settings, then start this program again.</translation>
    </message>
    <message id="NoPrintQueueHelp">
        <source>To go on without a print queue, start the program with the model name: lx4170-settings "Varnesk LX-4170QDW"</source>
        <translation>To go on without a print queue, start the program with the model name: lx4170-settings "Varnesk LX-4170QDW"</translation>
    </message>
    <message id="GettingGetCommandError">
        <source>The setting could not be read from the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The setting could not be read from the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="TransmitError">
        <source>The printer could not be reached. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The printer could not be reached. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="CoverOpenError">
        <source>The printer's cover is open. Close the cover, then try the test print again (code </source>
        <translation>The printer's cover is open. Close the cover, then try the test print again (code </translation>
    </message>
    <message id="NoTapeError">
        <source>There is no tape in the printer. Insert a tape cassette, then try the test print again (code </source>
        <translation>There is no tape in the printer. Insert a tape cassette, then try the test print again (code </translation>
    </message>
    <message id="NoValueSelectedError">
        <source>No value is selected for this adjustment, so nothing was sent to the printer. Choose a value first (code </source>
        <translation>No value is selected for this adjustment, so nothing was sent to the printer. Choose a value first (code </translation>
    </message>
    <message id="PowerSettingSetCommandError">
        <source>The power-on behaviour could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The power-on behaviour could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="PowerSettingGetCommandError">
        <source>The power-on behaviour was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>The power-on behaviour was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </translation>
    </message>
    <message id="CommandSettingSetCommandError">
        <source>The command mode could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The command mode could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="CommandSettingGetCommandError">
        <source>The command mode was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>The command mode was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </translation>
    </message>
    <message id="LengthSettingSetCommandError">
        <source>The print length adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The print length adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="LengthSettingGetCommandError">
        <source>The print length adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>The print length adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </translation>
    </message>
    <message id="FullcutSettingSetCommandError">
        <source>The full-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The full-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="FullcutSettingGetCommandError">
        <source>The full-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>The full-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </translation>
    </message>
    <message id="HalfcutSettingSetCommandError">
        <source>The half-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>The half-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </translation>
    </message>
    <message id="HalfcutSettingGetCommandError">
        <source>The half-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>The half-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </translation>
    </message>
    <message id="PowerSettingMatchingError">
        <source>The printer did not take the new power-on behaviour; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>The printer did not take the new power-on behaviour; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </translation>
    </message>
    <message id="CommandSettingMatchingError">
        <source>The printer did not take the new command mode; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>The printer did not take the new command mode; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </translation>
    </message>
    <message id="LengthSettingMatchingError">
        <source>The printer did not take the new print length adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>The printer did not take the new print length adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </translation>
    </message>
    <message id="FullcutSettingMatchingError">
        <source>The printer did not take the new full-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>The printer did not take the new full-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </translation>
    </message>
    <message id="HulfcutSettingMatchingError">
        <source>The printer did not take the new half-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>The printer did not take the new half-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </translation>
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
        <translation>Usage: lx4170ctl [OPTION...] COMMAND [ARGUMENT...]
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
error. Every --json object carries "schema": 1, the version of its shape.</translation>
    </message>
    <message id="CliNoAnswer">
        <source>The printer did not answer in %1 s. Check that it is switched on and connected by USB, then try again.</source>
        <translation>The printer did not answer in %1 s. Check that it is switched on and connected by USB, then try again.</translation>
    </message>
    <message id="CliTryHelp">
        <source>Try 'lx4170ctl --help' for more information.</source>
        <translation>Try 'lx4170ctl --help' for more information.</translation>
    </message>
    <message id="CliNoCommand">
        <source>no command given</source>
        <translation>no command given</translation>
    </message>
    <message id="CliUnknownCommand">
        <source>unknown command '%1'</source>
        <translation>unknown command '%1'</translation>
    </message>
    <message id="CliUnknownOption">
        <source>unknown option '%1'</source>
        <translation>unknown option '%1'</translation>
    </message>
    <message id="CliOptionNeedsValue">
        <source>option '%1' needs a value</source>
        <translation>option '%1' needs a value</translation>
    </message>
    <message id="CliOptionNotForCommand">
        <source>option '%1' cannot be used with '%2'</source>
        <translation>option '%1' cannot be used with '%2'</translation>
    </message>
    <message id="CliWrongArguments">
        <source>wrong arguments for '%1'; usage: %2</source>
        <translation>wrong arguments for '%1'; usage: %2</translation>
    </message>
    <message id="CliUnknownSetting">
        <source>unknown setting '%1'; the settings are: %2</source>
        <translation>unknown setting '%1'; the settings are: %2</translation>
    </message>
    <message id="CliNoTestPrint">
        <source>'%1' has no test print; test prints exist for: %2</source>
        <translation>'%1' has no test print; test prints exist for: %2</translation>
    </message>
    <message id="CliValueNotInList">
        <source>'%1' is not a value of %2; the values are: %3</source>
        <translation>'%1' is not a value of %2; the values are: %3</translation>
    </message>
    <message id="CliUnknownResetGroup">
        <source>unknown reset group '%1'; the groups are: %2</source>
        <translation>unknown reset group '%1'; the groups are: %2</translation>
    </message>
    <message id="CliUnknownLanguage">
        <source>no messages in the language '%1', using English; the languages are: %2</source>
        <translation>no messages in the language '%1', using English; the languages are: %2</translation>
    </message>
    <message id="CliVirtualInUse">
        <source>using the virtual printer kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>using the virtual printer kept in %1 (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliVirtualStateUnusable">
        <source>cannot use the virtual printer: %1</source>
        <translation>cannot use the virtual printer: %1</translation>
    </message>
    <message id="CliTestPrintDone">
        <source>test pattern printed: %1 %2</source>
        <translation>test pattern printed: %1 %2</translation>
    </message>
    <message id="CliCoverOpen">
        <source>cover: open</source>
        <translation>cover: open</translation>
    </message>
    <message id="CliCoverClosed">
        <source>cover: closed</source>
        <translation>cover: closed</translation>
    </message>
    <message id="CliTapeMissing">
        <source>tape: none</source>
        <translation>tape: none</translation>
    </message>
    <message id="CliTapeLoaded">
        <source>tape: loaded</source>
        <translation>tape: loaded</translation>
    </message>
    <message id="CliListNoSerial">
        <source>none</source>
        <translation>none</translation>
    </message>
    <message id="CliListNone">
        <source>no Varnesk LX-4170QDW printer found</source>
        <translation>no Varnesk LX-4170QDW printer found</translation>
    </message>
    <message id="CliListFailed">
        <source>the USB devices cannot be listed (code %1)</source>
        <translation>the USB devices cannot be listed (code %1)</translation>
    </message>
    <message id="AccessDeniedHelp">
        <source>You are not allowed to use the printer's USB device. Run 'lx4170ctl doctor' to see why and how to fix it.</source>
        <translation>You are not allowed to use the printer's USB device. Run 'lx4170ctl doctor' to see why and how to fix it.</translation>
    </message>
    <message id="RepliesUndecidedHelp">
        <source>The printer's replies could not be told apart from replies to another program's requests, so no value is shown. Wait until no print job is running and try again.</source>
        <translation>The printer's replies could not be told apart from replies to another program's requests, so no value is shown. Wait until no print job is running and try again.</translation>
    </message>
    <message id="PrinterBusyHelp">
        <source>Another program is using the printer, for example a print job. Wait until it has finished and try again; 'lx4170ctl doctor' shows which program holds it.</source>
        <translation>Another program is using the printer, for example a print job. Wait until it has finished and try again; 'lx4170ctl doctor' shows which program holds it.</translation>
    </message>
    <message id="Utf16ConverterMissingHelp">
        <source>The C library's text converter UTF-16LE is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>The C library's text converter UTF-16LE is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</translation>
    </message>
    <message id="MacRomanConverterMissingHelp">
        <source>The C library's text converter MACINTOSH (Mac Roman) is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>The C library's text converter MACINTOSH (Mac Roman) is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</translation>
    </message>
    <message id="DoctorOk">
        <source>ok: %1</source>
        <translation>ok: %1</translation>
    </message>
    <message id="DoctorNote">
        <source>note: %1</source>
        <translation>note: %1</translation>
    </message>
    <message id="DoctorProblem">
        <source>problem: %1</source>
        <translation>problem: %1</translation>
    </message>
    <message id="DoctorAllClear">
        <source>nothing stands between you and the printer</source>
        <translation>nothing stands between you and the printer</translation>
    </message>
    <message id="DoctorProblemCount">
        <source>problems found: %1</source>
        <translation>problems found: %1</translation>
    </message>
    <message id="DoctorNoVirtual">
        <source>no virtual printer in use: the commands use the printer on USB</source>
        <translation>no virtual printer in use: the commands use the printer on USB</translation>
    </message>
    <message id="DoctorVirtualByOption">
        <source>the virtual printer kept in %1 is in use (--virtual): the commands use it, not a printer on USB; leave out --virtual to use the printer</source>
        <translation>the virtual printer kept in %1 is in use (--virtual): the commands use it, not a printer on USB; leave out --virtual to use the printer</translation>
    </message>
    <message id="DoctorVirtualByVariable">
        <source>the virtual printer kept in %1 is in use (LX4170_VIRTUAL_PRINTER): the commands use it, not a printer on USB; unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>the virtual printer kept in %1 is in use (LX4170_VIRTUAL_PRINTER): the commands use it, not a printer on USB; unset LX4170_VIRTUAL_PRINTER to use the printer</translation>
    </message>
    <message id="DoctorVirtualStateUnusable">
        <source>the virtual printer cannot be used: %1; correct the file, or remove it to start again with the printer's defaults</source>
        <translation>the virtual printer cannot be used: %1; correct the file, or remove it to start again with the printer's defaults</translation>
    </message>
    <message id="DoctorVirtualNotConnected">
        <source>the virtual printer is switched to not connected: set faults.connected to true in %1</source>
        <translation>the virtual printer is switched to not connected: set faults.connected to true in %1</translation>
    </message>
    <message id="DoctorVirtualOtherModel">
        <source>the virtual printer reports itself as %1 %2, so the commands do not find it: set the identity in %3 to Varnesk LX-4170QDW</source>
        <translation>the virtual printer reports itself as %1 %2, so the commands do not find it: set the identity in %3 to Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorVirtualReplyNone">
        <source>the virtual printer is switched never to answer: set faults.reply to "normal" in %1</source>
        <translation>the virtual printer is switched never to answer: set faults.reply to "normal" in %1</translation>
    </message>
    <message id="DoctorVirtualReplyShort">
        <source>the virtual printer is switched to answer with 16 of the 32 bytes: set faults.reply to "normal" in %1</source>
        <translation>the virtual printer is switched to answer with 16 of the 32 bytes: set faults.reply to "normal" in %1</translation>
    </message>
    <message id="DoctorVirtualReplyLate">
        <source>the virtual printer answers after %1 ms (faults.reply in %2): every command waits that long</source>
        <translation>the virtual printer answers after %1 ms (faults.reply in %2): every command waits that long</translation>
    </message>
    <message id="DoctorVirtualIgnoresSet">
        <source>the virtual printer is switched to keep its old values when a setting is written: set faults.ignore_set to false in %1</source>
        <translation>the virtual printer is switched to keep its old values when a setting is written: set faults.ignore_set to false in %1</translation>
    </message>
    <message id="DoctorVirtualCoverOpen">
        <source>the virtual printer reports its cover open, so test prints are refused (status.cover_open in %1)</source>
        <translation>the virtual printer reports its cover open, so test prints are refused (status.cover_open in %1)</translation>
    </message>
    <message id="DoctorVirtualNoTape">
        <source>the virtual printer reports no tape, so test prints are refused (status.no_tape in %1)</source>
        <translation>the virtual printer reports no tape, so test prints are refused (status.no_tape in %1)</translation>
    </message>
    <message id="DoctorVirtualReady">
        <source>the virtual printer answers as a Varnesk LX-4170QDW</source>
        <translation>the virtual printer answers as a Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorUsbSkipped">
        <source>the printer on USB was not checked, since the virtual printer is in use</source>
        <translation>the printer on USB was not checked, since the virtual printer is in use</translation>
    </message>
    <message id="DoctorUsbListFailed">
        <source>the USB devices cannot be listed (code %1): is this a machine with USB?</source>
        <translation>the USB devices cannot be listed (code %1): is this a machine with USB?</translation>
    </message>
    <message id="DoctorNoPrinter">
        <source>no Varnesk LX-4170QDW printer on USB: connect it with a USB cable and switch it on</source>
        <translation>no Varnesk LX-4170QDW printer on USB: connect it with a USB cable and switch it on</translation>
    </message>
    <message id="DoctorPrinterFound">
        <source>a Varnesk LX-4170QDW is on USB: bus %1, address %2, serial number %3</source>
        <translation>a Varnesk LX-4170QDW is on USB: bus %1, address %2, serial number %3</translation>
    </message>
    <message id="DoctorCanOpen">
        <source>you may open its USB device %1</source>
        <translation>you may open its USB device %1</translation>
    </message>
    <message id="DoctorNoAccess">
        <source>you may not open its USB device %1 (owner %2, group %3, mode %4): %5</source>
        <translation>you may not open its USB device %1 (owner %2, group %3, mode %4): %5</translation>
    </message>
    <message id="DoctorFixInstallRule">
        <source>install the udev rule (the lx4170-settings package does), then run as root: %1</source>
        <translation>install the udev rule (the lx4170-settings package does), then run as root: %1</translation>
    </message>
    <message id="DoctorFixNoSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard, and no one is logged in there; log in there, or have root add you to the group %1 (as root: usermod -aG %1 %2, then log in again), or run as root</source>
        <translation>the udev rule has given the device to the user at the computer's own screen and keyboard, and no one is logged in there; log in there, or have root add you to the group %1 (as root: usermod -aG %1 %2, then log in again), or run as root</translation>
    </message>
    <message id="DoctorFixNotSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard (%1), and that is not you; log in there, or have root add you to the group %2 (as root: usermod -aG %2 %3, then log in again), or run as root</source>
        <translation>the udev rule has given the device to the user at the computer's own screen and keyboard (%1), and that is not you; log in there, or have root add you to the group %2 (as root: usermod -aG %2 %3, then log in again), or run as root</translation>
    </message>
    <message id="DoctorFixReload">
        <source>the udev rule is installed but has not reached the device; run as root: %1, or plug the printer in again; the rule gives access to the user at the computer's own screen and keyboard only</source>
        <translation>the udev rule is installed but has not reached the device; run as root: %1, or plug the printer in again; the rule gives access to the user at the computer's own screen and keyboard only</translation>
    </message>
    <message id="DoctorCannotOpen">
        <source>its USB device %1 cannot be opened (code %2): unplug the printer and plug it in again</source>
        <translation>its USB device %1 cannot be opened (code %2): unplug the printer and plug it in again</translation>
    </message>
    <message id="DoctorRuleInstalled">
        <source>the udev rule is installed: %1</source>
        <translation>the udev rule is installed: %1</translation>
    </message>
    <message id="DoctorRuleMissing">
        <source>the udev rule %1 is not installed, so only root may open the printer: install the lx4170-settings package, then run as root: %2</source>
        <translation>the udev rule %1 is not installed, so only root may open the printer: install the lx4170-settings package, then run as root: %2</translation>
    </message>
    <message id="DoctorDriverBound">
        <source>the kernel driver %1 is bound to its printer interface: that is fine: the commands share the printer with it</source>
        <translation>the kernel driver %1 is bound to its printer interface: that is fine: the commands share the printer with it</translation>
    </message>
    <message id="DoctorDriverBoundUnnamed">
        <source>a kernel driver is bound to its printer interface: that is fine: the commands share the printer with it</source>
        <translation>a kernel driver is bound to its printer interface: that is fine: the commands share the printer with it</translation>
    </message>
    <message id="DoctorNoDriver">
        <source>no kernel driver is bound to its printer interface</source>
        <translation>no kernel driver is bound to its printer interface</translation>
    </message>
    <message id="DoctorDriverUnchecked">
        <source>whether a kernel driver is bound cannot be checked without access to the device</source>
        <translation>whether a kernel driver is bound cannot be checked without access to the device</translation>
    </message>
    <message id="DoctorNotHeld">
        <source>no other program holds its printer interface</source>
        <translation>no other program holds its printer interface</translation>
    </message>
    <message id="DoctorHeldUnchecked">
        <source>whether another program holds its printer interface cannot be checked without access to the device</source>
        <translation>whether another program holds its printer interface cannot be checked without access to the device</translation>
    </message>
    <message id="DoctorHeldByPrintJob">
        <source>a print job holds its printer interface (%1): wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>a print job holds its printer interface (%1): wait until it has finished (lpstat -o lists the jobs), then try again</translation>
    </message>
    <message id="DoctorHeldBy">
        <source>another program holds its printer interface: %1; wait until it has finished, or end it</source>
        <translation>another program holds its printer interface: %1; wait until it has finished, or end it</translation>
    </message>
    <message id="DoctorHeldByUnknown">
        <source>another program holds its printer interface, perhaps a print job: wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>another program holds its printer interface, perhaps a print job: wait until it has finished (lpstat -o lists the jobs), then try again</translation>
    </message>
    <message id="DoctorHeldThroughDriver">
        <source>a program prints through the kernel driver (%1): wait until it has finished, then try again</source>
        <translation>a program prints through the kernel driver (%1): wait until it has finished, then try again</translation>
    </message>
    <message id="DoctorClaimFailed">
        <source>whether another program holds its printer interface is not known: claiming it failed (code %1)</source>
        <translation>whether another program holds its printer interface is not known: claiming it failed (code %1)</translation>
    </message>
    <message id="DoctorProcess">
        <source>%1, process %2</source>
        <translation>%1, process %2</translation>
    </message>
    <message id="DoctorQueues">
        <source>print queue of the model installed: %1 (the window offers it)</source>
        <translation>print queue of the model installed: %1 (the window offers it)</translation>
    </message>
    <message id="DoctorNoQueue">
        <source>no print queue of the model is installed; only the window's printer name needs one: start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>no print queue of the model is installed; only the window's printer name needs one: start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</translation>
    </message>
    <message id="DoctorNoPrintSystem">
        <source>the print queues cannot be listed: the print system's library cannot be loaded (%1): install libcups2 (as root: apt install libcups2)</source>
        <translation>the print queues cannot be listed: the print system's library cannot be loaded (%1): install libcups2 (as root: apt install libcups2)</translation>
    </message>
    <message id="DoctorFixInstallPrintSystem">
        <source>install libcups2 (as root: apt install libcups2)</source>
        <translation>install libcups2 (as root: apt install libcups2)</translation>
    </message>
    <message id="CliHelpList">
        <source>list the printers of this model: bus, address, serial number
and whether you may open them (ok, no permission, busy)</source>
        <translation>list the printers of this model: bus, address, serial number
and whether you may open them (ok, no permission, busy)</translation>
    </message>
    <message id="CliHelpGet">
        <source>show settings (all five when none is named)</source>
        <translation>show settings (all five when none is named)</translation>
    </message>
    <message id="CliHelpSet">
        <source>write a setting, then show the value read back</source>
        <translation>write a setting, then show the value read back</translation>
    </message>
    <message id="CliHelpReset">
        <source>reset power and command-mode (basic), or length,
full-cut and half-cut (calibration) to their defaults</source>
        <translation>reset power and command-mode (basic), or length,
full-cut and half-cut (calibration) to their defaults</translation>
    </message>
    <message id="CliHelpTestPrint">
        <source>print the test pattern of length, full-cut or half-cut
with VALUE, without storing the value</source>
        <translation>print the test pattern of length, full-cut or half-cut
with VALUE, without storing the value</translation>
    </message>
    <message id="CliHelpStatus">
        <source>show whether the cover is open and a tape is loaded</source>
        <translation>show whether the cover is open and a tape is loaded</translation>
    </message>
    <message id="CliHelpApply">
        <source>write the settings of a profile (a JSON object as get --json
prints it; - reads standard input) that differ from the
printer's; with --check only show what would change</source>
        <translation>write the settings of a profile (a JSON object as get --json
prints it; - reads standard input) that differ from the
printer's; with --check only show what would change</translation>
    </message>
    <message id="CliHelpDoctor">
        <source>what stands between you and the printer, and how to fix it</source>
        <translation>what stands between you and the printer, and how to fix it</translation>
    </message>
    <message id="CliSeveralPrinters">
        <source>%1 printers of the model are connected (serial numbers %2); nothing was sent: choose one with --serial SERIAL or --port PORT, or use --all for every one</source>
        <translation>%1 printers of the model are connected (serial numbers %2); nothing was sent: choose one with --serial SERIAL or --port PORT, or use --all for every one</translation>
    </message>
    <message id="CliUnknownSerial">
        <source>no connected printer of the model has the serial number %1; the serial numbers connected: %2</source>
        <translation>no connected printer of the model has the serial number %1; the serial numbers connected: %2</translation>
    </message>
    <message id="CliOptionsConflict">
        <source>options '%1' and '%2' cannot be used together</source>
        <translation>options '%1' and '%2' cannot be used together</translation>
    </message>
    <message id="CliProfileUnreadable">
        <source>cannot read the profile %1: %2</source>
        <translation>cannot read the profile %1: %2</translation>
    </message>
    <message id="CliProfileNotAnObject">
        <source>the profile %1 is not a JSON object such as get --json prints</source>
        <translation>the profile %1 is not a JSON object such as get --json prints</translation>
    </message>
    <message id="CliProfileUnknownKeys">
        <source>the profile %1 holds keys that are not settings: %2; the settings are: %3</source>
        <translation>the profile %1 holds keys that are not settings: %2; the settings are: %3</translation>
    </message>
    <message id="CliApplyChanged">
        <source>%1: %2 -&gt; %3 (changed)</source>
        <translation>%1: %2 -&gt; %3 (changed)</translation>
    </message>
    <message id="CliApplyUnchanged">
        <source>%1: %2 (unchanged)</source>
        <translation>%1: %2 (unchanged)</translation>
    </message>
    <message id="CliApplyWouldChange">
        <source>%1: %2 -&gt; %3 (would change)</source>
        <translation>%1: %2 -&gt; %3 (would change)</translation>
    </message>
    <message id="CliApplyNotRead">
        <source>nothing was written, since not every setting of the profile could be read from the printer</source>
        <translation>nothing was written, since not every setting of the profile could be read from the printer</translation>
    </message>
    <message id="CliSettingNotRead">
        <source>%1: not read</source>
        <translation>%1: not read</translation>
    </message>
    <message id="CliReadBackDiffers">
        <source>%1: %2 was asked for, but the printer holds %3</source>
        <translation>%1: %2 was asked for, but the printer holds %3</translation>
    </message>
    <message id="CliCannotWriteOutput">
        <source>cannot write to standard output: %1</source>
        <translation>cannot write to standard output: %1</translation>
    </message>
    <message id="DoctorFixLeaveOption">
        <source>leave out --virtual to use the printer</source>
        <translation>leave out --virtual to use the printer</translation>
    </message>
    <message id="DoctorFixUnsetVariable">
        <source>unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>unset LX4170_VIRTUAL_PRINTER to use the printer</translation>
    </message>
    <message id="DoctorFixStateFile">
        <source>correct the file, or remove it to start again with the printer's defaults</source>
        <translation>correct the file, or remove it to start again with the printer's defaults</translation>
    </message>
    <message id="DoctorFixConnected">
        <source>set faults.connected to true in %1</source>
        <translation>set faults.connected to true in %1</translation>
    </message>
    <message id="DoctorFixIdentity">
        <source>set the identity in %1 to Varnesk LX-4170QDW</source>
        <translation>set the identity in %1 to Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorFixReply">
        <source>set faults.reply to "normal" in %1</source>
        <translation>set faults.reply to "normal" in %1</translation>
    </message>
    <message id="DoctorFixIgnoreSet">
        <source>set faults.ignore_set to false in %1</source>
        <translation>set faults.ignore_set to false in %1</translation>
    </message>
    <message id="DoctorFixConnect">
        <source>connect it with a USB cable and switch it on</source>
        <translation>connect it with a USB cable and switch it on</translation>
    </message>
    <message id="DoctorFixReplug">
        <source>unplug the printer and plug it in again</source>
        <translation>unplug the printer and plug it in again</translation>
    </message>
    <message id="DoctorFixRuleMissing">
        <source>install the lx4170-settings package, then run as root: %1</source>
        <translation>install the lx4170-settings package, then run as root: %1</translation>
    </message>
    <message id="DoctorFixWaitForJob">
        <source>wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>wait until it has finished (lpstat -o lists the jobs), then try again</translation>
    </message>
    <message id="DoctorFixEndProgram">
        <source>wait until it has finished, or end it</source>
        <translation>wait until it has finished, or end it</translation>
    </message>
    <message id="DoctorFixWaitForDriver">
        <source>wait until it has finished, then try again</source>
        <translation>wait until it has finished, then try again</translation>
    </message>
    <message id="DoctorFixAddQueue">
        <source>start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</translation>
    </message>
    <message id="CliArgumentsGet">
        <source>[SETTING...]</source>
        <translation>[SETTING...]</translation>
    </message>
    <message id="CliArgumentsSet">
        <source>SETTING VALUE</source>
        <translation>SETTING VALUE</translation>
    </message>
    <message id="CliArgumentsReset">
        <source>basic|calibration</source>
        <translation>basic|calibration</translation>
    </message>
    <message id="CliArgumentsTestPrint">
        <source>length|full-cut|half-cut VALUE</source>
        <translation>length|full-cut|half-cut VALUE</translation>
    </message>
    <message id="CliArgumentsApply">
        <source>[--check] FILE</source>
        <translation>[--check] FILE</translation>
    </message>
    <message id="CliSharedSerial">
        <source>warning: the printers at %2 share the serial number %1; choose one of them with --port PORT</source>
        <translation>warning: the printers at %2 share the serial number %1; choose one of them with --port PORT</translation>
    </message>
    <message id="CliSeveralPrintersByPort">
        <source>%1 printers of the model are connected, not all with a serial number of their own (ports %2); nothing was sent: choose one with --port PORT, or use --all for every one</source>
        <translation>%1 printers of the model are connected, not all with a serial number of their own (ports %2); nothing was sent: choose one with --port PORT, or use --all for every one</translation>
    </message>
    <message id="CliSerialNotUnique">
        <source>%1 connected printers have the serial number %2 (ports %3); nothing was sent: choose one with --port PORT</source>
        <translation>%1 connected printers have the serial number %2 (ports %3); nothing was sent: choose one with --port PORT</translation>
    </message>
    <message id="CliNoPrinterAtPort">
        <source>no connected printer of the model is at %1; the ports connected: %2</source>
        <translation>no connected printer of the model is at %1; the ports connected: %2</translation>
    </message>
    <message id="CliNoPrinterAtPortWithSerial">
        <source>no connected printer of the model at %1 has the serial number %2; the ports connected: %3</source>
        <translation>no connected printer of the model at %1 has the serial number %2; the ports connected: %3</translation>
    </message>
    <message id="DoctorSharedSerial">
        <source>the printers at %2 share the serial number %1: commands choose one of them with --port PORT, and --all reaches each once</source>
        <translation>the printers at %2 share the serial number %1: commands choose one of them with --port PORT, and --all reaches each once</translation>
    </message>
    <message id="CliAllNoPrinter">
        <source>no Varnesk LX-4170QDW printer is connected: nothing to do</source>
        <translation>no Varnesk LX-4170QDW printer is connected: nothing to do</translation>
    </message>
    <message id="CliProfileSchemaUnknown">
        <source>the profile %1 has "schema": %2, but this lx4170ctl reads profiles of schema %3 (or without "schema")</source>
        <translation>the profile %1 has "schema": %2, but this lx4170ctl reads profiles of schema %3 (or without "schema")</translation>
    </message>
    <message id="CliHelpCompletion">
        <source>print the completion script for bash, zsh or fish</source>
        <translation>print the completion script for bash, zsh or fish</translation>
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
        <translation>ADDRESS</translation>
    </message>
    <message id="CliListSerial">
        <source>SERIAL</source>
        <translation>SERIAL</translation>
    </message>
    <message id="CliListProduct">
        <source>PRODUCT</source>
        <translation>PRODUCT</translation>
    </message>
    <message id="CliListRelease">
        <source>RELEASE</source>
        <translation>RELEASE</translation>
    </message>
    <message id="CliListAccess">
        <source>ACCESS</source>
        <translation>ACCESS</translation>
    </message>
    <message id="CliListDeviceId">
        <source>DEVICE ID</source>
        <translation>DEVICE ID</translation>
    </message>
    <message id="CliListAccessOk">
        <source>you may open it</source>
        <translation>you may open it</translation>
    </message>
    <message id="CliListAccessBusy">
        <source>another program is using it</source>
        <translation>another program is using it</translation>
    </message>
    <message id="CliListAccessNoPermission">
        <source>no permission (code %1)</source>
        <translation>no permission (code %1)</translation>
    </message>
    <message id="CliListAccessCannotOpen">
        <source>cannot be opened (code %1)</source>
        <translation>cannot be opened (code %1)</translation>
    </message>
    <message id="CliNotAskedAfterNoAnswer">
        <source>%1 was not read: the printer gave no answer to the read of %2, so it was not asked again</source>
        <translation>%1 was not read: the printer gave no answer to the read of %2, so it was not asked again</translation>
    </message>
    <message id="StatusChosen">
        <source>The chosen printer</source>
        <translation>The chosen printer</translation>
    </message>
    <message id="StatusRunning">
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message id="StatusStopped">
        <source>%1: stopped; the values not read show as unknown</source>
        <translation>%1: stopped; the values not read show as unknown</translation>
    </message>
    <message id="StatusUnplugged">
        <source>%1 was unplugged; connect it again, or choose another printer</source>
        <translation>%1 was unplugged; connect it again, or choose another printer</translation>
    </message>
    <message id="PrinterChoicePlaceholder">
        <source>Choose a printer</source>
        <translation>Choose a printer</translation>
    </message>
    <message id="SaveSettingsMenuTitle">
        <source>Save Settings…</source>
        <translation>Save Settings…</translation>
    </message>
    <message id="ApplySettingsMenuTitle">
        <source>Apply Settings…</source>
        <translation>Apply Settings…</translation>
    </message>
    <message id="ProfileFileFilter">
        <source>Settings profiles (*.json)</source>
        <translation>Settings profiles (*.json)</translation>
    </message>
    <message id="ProfileSaveTitle">
        <source>Save the printer's settings</source>
        <translation>Save the printer's settings</translation>
    </message>
    <message id="ProfileApplyTitle">
        <source>Apply settings from a file</source>
        <translation>Apply settings from a file</translation>
    </message>
    <message id="ProfileSaveProgress">
        <source>Reading the settings to save them…</source>
        <translation>Reading the settings to save them…</translation>
    </message>
    <message id="ProfileApplyProgress">
        <source>Applying the settings of the profile…</source>
        <translation>Applying the settings of the profile…</translation>
    </message>
    <message id="ProfileSaved">
        <source>The settings were saved in %1.</source>
        <translation>The settings were saved in %1.</translation>
    </message>
    <message id="ProfileNotRead">
        <source>Not every setting could be read: nothing was saved.</source>
        <translation>Not every setting could be read: nothing was saved.</translation>
    </message>
    <message id="ProfileNotWritten">
        <source>The settings could not be saved in %1: %2</source>
        <translation>The settings could not be saved in %1: %2</translation>
    </message>
    <message id="ProfileChanged">
        <source>Changed:</source>
        <translation>Changed:</translation>
    </message>
    <message id="ProfileUnchanged">
        <source>The printer already holds every setting of the profile.</source>
        <translation>The printer already holds every setting of the profile.</translation>
    </message>
    <message id="ProfileNotApplied">
        <source>Not every setting could be read or written; the messages shown said which.</source>
        <translation>Not every setting could be read or written; the messages shown said which.</translation>
    </message>
    <message id="ProfileApplyEvery">
        <source>Apply the profile to every connected printer of the model as well (%1)?</source>
        <translation>Apply the profile to every connected printer of the model as well (%1)?</translation>
    </message>
    <message id="ProfileApplyEveryButton">
        <source>Apply to Every Printer</source>
        <translation>Apply to Every Printer</translation>
    </message>
    <message id="ProfileApplyChosenButton">
        <source>Only the Chosen Printer</source>
        <translation>Only the Chosen Printer</translation>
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
        <translation>Usage: lx4170-settings [--verbose] ["Varnesk LX-4170QDW"]

The settings window of the Varnesk LX-4170QDW label printer.

  "Varnesk LX-4170QDW"  start at once, without choosing a print queue
  --verbose             write the trace of every USB exchange on standard error
  -h, --help            show this help and end
  --version             show the version and end

LX4170_VIRTUAL_PRINTER=STATEFILE lx4170-settings "Varnesk LX-4170QDW"
  starts the window with a virtual printer instead of one on USB.</translation>
    </message>
    <message id="StatusChosenConnected">
        <source>The chosen printer is connected</source>
        <translation>The chosen printer is connected</translation>
    </message>
    <message id="CliValueAmbiguous">
        <source>'%1' could be more than one value of %2: %3; write more of it</source>
        <translation>'%1' could be more than one value of %2: %3; write more of it</translation>
    </message>
    <message id="CliQuoteTheValue">
        <source>wrong arguments for 'set': it takes one value, and a value with a blank goes in quotes: lx4170ctl set %1 "%2"</source>
        <translation>wrong arguments for 'set': it takes one value, and a value with a blank goes in quotes: lx4170ctl set %1 "%2"</translation>
    </message>
    <message id="CliNoPrinter">
        <source>no %1 is connected by USB; lx4170ctl list shows what is connected, lx4170ctl doctor says why, and lx4170ctl --virtual FILE get tries the tool without a printer</source>
        <translation>no %1 is connected by USB; lx4170ctl list shows what is connected, lx4170ctl doctor says why, and lx4170ctl --virtual FILE get tries the tool without a printer</translation>
    </message>
    <message id="CliPrinterUnidentified">
        <source>a printer-class USB device at port %1 did not say who it is (its identity request failed twice): it may be busy; try again in a moment, and if it goes on, unplug it and plug it in again</source>
        <translation>a printer-class USB device at port %1 did not say who it is (its identity request failed twice): it may be busy; try again in a moment, and if it goes on, unplug it and plug it in again</translation>
    </message>
    <message id="CliVirtualsInUse">
        <source>using the virtual printers kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>using the virtual printers kept in %1 (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliProfileFolder">
        <source>the profile %1 is a folder; name the file that get --json wrote</source>
        <translation>the profile %1 is a folder; name the file that get --json wrote</translation>
    </message>
    <message id="CliProfileNotAFile">
        <source>the profile %1 is not a regular file; a profile is read from a file, a FIFO or standard input (-)</source>
        <translation>the profile %1 is not a regular file; a profile is read from a file, a FIFO or standard input (-)</translation>
    </message>
    <message id="CliProfileTooLarge">
        <source>the profile %1 is larger than 1 MiB; a profile that get --json wrote has a few hundred bytes</source>
        <translation>the profile %1 is larger than 1 MiB; a profile that get --json wrote has a few hundred bytes</translation>
    </message>
    <message id="CliProfileDuplicateKey">
        <source>the profile %1 holds the key "%2" more than once (again on line %3); each key may appear once in its object</source>
        <translation>the profile %1 holds the key "%2" more than once (again on line %3); each key may appear once in its object</translation>
    </message>
    <message id="CliProfileMalformed">
        <source>the profile %1 is not valid JSON at line %2, column %3</source>
        <translation>the profile %1 is not valid JSON at line %2, column %3</translation>
    </message>
    <message id="CliProfileFromFailedRead">
        <source>the profile %1 comes from a read that failed (its "errors" list is not empty); save a new one with lx4170ctl get --json</source>
        <translation>the profile %1 comes from a read that failed (its "errors" list is not empty); save a new one with lx4170ctl get --json</translation>
    </message>
    <message id="CliProfileFromFailedReadNotRead">
        <source>the profile %1 comes from a read that failed; these settings were not read: %2; save a new one with lx4170ctl get --json</source>
        <translation>the profile %1 comes from a read that failed; these settings were not read: %2; save a new one with lx4170ctl get --json</translation>
    </message>
    <message id="CliWireLogNotWritten">
        <source>the virtual printer's wire log was not written: %1; the exchanges went on without it</source>
        <translation>the virtual printer's wire log was not written: %1; the exchanges went on without it</translation>
    </message>
    <message id="CliDidYouMean">
        <source>; did you mean '%1'?</source>
        <translation>; did you mean '%1'?</translation>
    </message>
    <message id="CliSetSwapped">
        <source>'%1' is a value of %2, not a setting; the setting comes first: lx4170ctl set %2 %1</source>
        <translation>'%1' is a value of %2, not a setting; the setting comes first: lx4170ctl set %2 %1</translation>
    </message>
    <message id="CliVirtualNamesCommand">
        <source>option '--virtual' takes a state file, but '%1' is a command: name the state file before it (--virtual FILE %1), or write ./%1 for a state file of that name</source>
        <translation>option '--virtual' takes a state file, but '%1' is a command: name the state file before it (--virtual FILE %1), or write ./%1 for a state file of that name</translation>
    </message>
    <message id="CliNoVirtualPrinter">
        <source>no %1 is connected on the virtual bus; lx4170ctl doctor says why (a state file may set faults.connected to false, or another identity)</source>
        <translation>no %1 is connected on the virtual bus; lx4170ctl doctor says why (a state file may set faults.connected to false, or another identity)</translation>
    </message>
    <message id="HelpMenuTitle">
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="AboutVersion">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="AboutLicence">
        <source>Free software under the MIT License, without any warranty.</source>
        <translation>Free software under the MIT License, without any warranty.</translation>
    </message>
    <message id="StatusStoppedShown">
        <source>%1: stopped; the values shown are the printer's</source>
        <translation>%1: stopped; the values shown are the printer's</translation>
    </message>
    <message id="StatusStoppedSent">
        <source>%1: stopped after a new value of %2 was sent; it shows as unknown until it is read again</source>
        <translation>%1: stopped after a new value of %2 was sent; it shows as unknown until it is read again</translation>
    </message>
    <message id="StatusTestPrinted">
        <source>%1: the test pattern for %2 was sent to the printer</source>
        <translation>%1: the test pattern for %2 was sent to the printer</translation>
    </message>
    <message id="CliTraceVariableUnknown">
        <source>LX4170_TRACE=%1 is not understood and leaves the trace off; 1, yes, true or on turn it on, 0, no, false or off leave it off</source>
        <translation>LX4170_TRACE=%1 is not understood and leaves the trace off; 1, yes, true or on turn it on, 0, no, false or off leave it off</translation>
    </message>
    <message id="CliApplyRefused">
        <source>%1: %2 -&gt; %3 refused (the printer holds %4)</source>
        <translation>%1: %2 -&gt; %3 refused (the printer holds %4)</translation>
    </message>
    <message id="CliApplyNotWritten">
        <source>%1: %2 (not written: %3)</source>
        <translation>%1: %2 (not written: %3)</translation>
    </message>
    <message id="CliFewerParallelRuns">
        <source>only %1 printers could be reached at a time (a limit on processes or threads); all %2 were reached, the others in turn, and nothing was left out</source>
        <translation>only %1 printers could be reached at a time (a limit on processes or threads); all %2 were reached, the others in turn, and nothing was left out</translation>
    </message>
</context>
</TS>
