<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name></name>
    <message id="MainWindowTitle">
        <source>LX-4170QDW Settings</source>
        <translation>Réglages LX-4170QDW</translation>
    </message>
    <message id="Printer">
        <source>Printer:</source>
        <translation>Imprimante :</translation>
    </message>
    <message id="ExitButtonTitle">
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message id="CurrentButtonTitle">
        <source>Read Current Settings</source>
        <translation>Lire les réglages actuels</translation>
    </message>
    <message id="Basic">
        <source>Basic</source>
        <translation>Généraux</translation>
    </message>
    <message id="Calibration">
        <source>Calibration</source>
        <translation>Étalonnage</translation>
    </message>
    <message id="ResetsButtonTitle">
        <source>Reset to Defaults</source>
        <translation>Rétablir les valeurs par défaut</translation>
    </message>
    <message id="PowerBoxName">
        <source>Power-On Behaviour</source>
        <translation>Comportement à la mise sous tension</translation>
    </message>
    <message id="CurrentSetting">
        <source>Current value:</source>
        <translation>Valeur actuelle :</translation>
    </message>
    <message id="Settings">
        <source>New value:</source>
        <translation>Nouvelle valeur :</translation>
    </message>
    <message id="ApplyButtonTitle">
        <source>Apply</source>
        <translation>Appliquer</translation>
    </message>
    <message id="CommandBoxName">
        <source>Command Mode</source>
        <translation>Mode de commande</translation>
    </message>
    <message id="CurrentCommandSettings">
        <source>Current mode:</source>
        <translation>Mode actuel :</translation>
    </message>
    <message id="CommandSettings">
        <source>New mode:</source>
        <translation>Nouveau mode :</translation>
    </message>
    <message id="LengthBoxName">
        <source>Print Length Adjustment</source>
        <translation>Correction de la longueur d'impression</translation>
    </message>
    <message id="TestPrintButtonTitle">
        <source>Test Print</source>
        <translation>Impression test</translation>
    </message>
    <message id="FullcutBoxName">
        <source>Full-Cut Position Adjustment</source>
        <translation>Correction de la position de coupe complète</translation>
    </message>
    <message id="HalfcutBoxName">
        <source>Half-Cut Position Adjustment</source>
        <translation>Correction de la position de demi-coupe</translation>
    </message>
    <message id="Raster">
        <source>Raster</source>
        <translation>Raster</translation>
    </message>
    <message id="Unknown">
        <source>Unknown</source>
        <translation>Inconnue</translation>
    </message>
    <message id="WindowMenuTitle">
        <source>Window</source>
        <translation>Fenêtre</translation>
    </message>
    <message id="ServicesMenuTitle">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="AboutMenuTitle">
        <source>About %@</source>
        <translation>À propos de %@</translation>
    </message>
    <message id="hideMenuTitle">
        <source>Hide %@</source>
        <translation>Masquer %@</translation>
    </message>
    <message id="hideOtherApplicationsMenuTitle">
        <source>Hide Others</source>
        <translation>Masquer les autres</translation>
    </message>
    <message id="unhideAllApplicationsMenuTitle">
        <source>Show All</source>
        <translation>Tout afficher</translation>
    </message>
    <message id="terminateMenuTitle">
        <source>Quit %@</source>
        <translation>Quitter %@</translation>
    </message>
    <message id="performMiniaturizeMenuTitle">
        <source>Minimize</source>
        <translation>Réduire</translation>
    </message>
    <message id="performZoomMenuTitle">
        <source>Zoom</source>
        <translation>Agrandir</translation>
    </message>
    <message id="arrangeInFrontMenuTitle">
        <source>Bring All to Front</source>
        <translation>Tout ramener au premier plan</translation>
    </message>
    <message id="FileMenuTitle">
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message id="VirtualPrinterWindowTitle">
        <source>%@ (virtual printer)</source>
        <translation>%@ (imprimante virtuelle)</translation>
    </message>
    <message id="StatusLineDescription">
        <source>Status line: what the window talks to</source>
        <translation>Ligne d'état : ce avec quoi la fenêtre communique</translation>
    </message>
    <message id="StatusOnUsb">
        <source>LX-4170QDW, serial %1, on USB</source>
        <translation>LX-4170QDW, numéro de série %1, sur USB</translation>
    </message>
    <message id="StatusOnUsbNoSerial">
        <source>LX-4170QDW on USB</source>
        <translation>LX-4170QDW sur USB</translation>
    </message>
    <message id="StatusVirtual">
        <source>Virtual printer (%1)</source>
        <translation>Imprimante virtuelle (%1)</translation>
    </message>
    <message id="StatusVirtualSerial">
        <source>Virtual printer (%1), serial %2</source>
        <translation>Imprimante virtuelle (%1), numéro de série %2</translation>
    </message>
    <message id="StatusReading">
        <source>%1: reading the settings…</source>
        <translation>%1 : lecture des réglages…</translation>
    </message>
    <message id="StatusArrived">
        <source>%1: connected, reading its settings…</source>
        <translation>%1 : connectée, lecture de ses réglages…</translation>
    </message>
    <message id="StatusNoPrinter">
        <source>No LX-4170QDW on USB: connect it and switch it on</source>
        <translation>Aucune LX-4170QDW sur USB : branchez-la et allumez-la</translation>
    </message>
    <message id="StatusNoPrinterNoHotplug">
        <source>No LX-4170QDW on USB: connect it, switch it on, then choose Read Current Settings</source>
        <translation>Aucune LX-4170QDW sur USB : branchez-la, allumez-la, puis choisissez Lire les réglages actuels</translation>
    </message>
    <message id="StatusVirtualUnplugged">
        <source>%1: not connected (its state file says "connected": false)</source>
        <translation>%1 : non connectée (son fichier d'état indique "connected": false)</translation>
    </message>
    <message id="StatusNoAccess">
        <source>The printer is there but you may not use it: see lx4170ctl doctor</source>
        <translation>L'imprimante est là, mais vous n'avez pas le droit de l'utiliser : voir lx4170ctl doctor</translation>
    </message>
    <message id="StatusBusy">
        <source>The printer is in use by another program</source>
        <translation>L'imprimante est utilisée par un autre programme</translation>
    </message>
    <message id="StatusNoAnswer">
        <source>%1: no answer; switch the printer on, or connect it again</source>
        <translation>%1 : pas de réponse ; allumez l'imprimante ou rebranchez-la</translation>
    </message>
    <message id="PrinterChoiceName">
        <source>Printer to work with</source>
        <translation>Imprimante à utiliser</translation>
    </message>
    <message id="PrinterChoiceUsb">
        <source>Serial %1 (port %2)</source>
        <translation>N° de série %1 (port %2)</translation>
    </message>
    <message id="PrinterChoiceVirtual">
        <source>Serial %1 (%2)</source>
        <translation>N° de série %1 (%2)</translation>
    </message>
    <message id="PrinterChoiceNoSerial">
        <source>no serial number</source>
        <translation>sans numéro de série</translation>
    </message>
    <message id="ProgressBar">
        <source>Talking to the Printer</source>
        <translation>Communication avec l'imprimante</translation>
    </message>
    <message id="ProgressWindowTitle">
        <source>Reading the Settings</source>
        <translation>Lecture des réglages</translation>
    </message>
    <message id="ProgressbarWindowMessage">
        <source>Reading the current settings from the printer…</source>
        <translation>Lecture des réglages actuels de l'imprimante…</translation>
    </message>
    <message id="PowerOnProgress">
        <source>Writing the power-on behaviour to the printer…</source>
        <translation>Écriture du comportement à la mise sous tension dans l'imprimante…</translation>
    </message>
    <message id="CommandProgress">
        <source>Writing the command mode to the printer…</source>
        <translation>Écriture du mode de commande dans l'imprimante…</translation>
    </message>
    <message id="LengthProgress">
        <source>Writing the print length adjustment to the printer…</source>
        <translation>Écriture de la correction de longueur d'impression dans l'imprimante…</translation>
    </message>
    <message id="FullcutProgress">
        <source>Writing the full-cut position adjustment to the printer…</source>
        <translation>Écriture de la correction de position de coupe complète dans l'imprimante…</translation>
    </message>
    <message id="HalfcutProgress">
        <source>Writing the half-cut position adjustment to the printer…</source>
        <translation>Écriture de la correction de position de demi-coupe dans l'imprimante…</translation>
    </message>
    <message id="ResetProgress">
        <source>Resetting the settings to their defaults…</source>
        <translation>Rétablissement des valeurs par défaut…</translation>
    </message>
    <message id="TestPrintProgress">
        <source>Printing the test pattern…</source>
        <translation>Impression du motif de test…</translation>
    </message>
    <message id="OKButton">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="CancelButton">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="PrinterSelectionText">
        <source>Choose the printer to set up:</source>
        <translation>Choisissez l'imprimante à régler :</translation>
    </message>
    <message id="Err_AppPrinterDirverNotInstalled">
        <source>No Varnesk LX-4170QDW printer is set up on this computer. Add the printer in the system's printer settings, then start this program again.</source>
        <translation>Aucune imprimante Varnesk LX-4170QDW n'est configurée sur cet ordinateur. Ajoutez l'imprimante dans les paramètres d'impression du système, puis relancez ce programme.</translation>
    </message>
    <message id="NoPrintQueueHelp">
        <source>To go on without a print queue, start the program with the model name: lx4170-settings "Varnesk LX-4170QDW"</source>
        <translation>Pour continuer sans file d'impression, lancez le programme avec le nom du modèle : lx4170-settings "Varnesk LX-4170QDW"</translation>
    </message>
    <message id="GettingGetCommandError">
        <source>The setting could not be read from the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Le réglage n'a pas pu être lu dans l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="TransmitError">
        <source>The printer could not be reached. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>L'imprimante n'a pas pu être jointe. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="CoverOpenError">
        <source>The printer's cover is open. Close the cover, then try the test print again (code </source>
        <translation>Le capot de l'imprimante est ouvert. Fermez le capot, puis relancez l'impression test (code </translation>
    </message>
    <message id="NoTapeError">
        <source>There is no tape in the printer. Insert a tape cassette, then try the test print again (code </source>
        <translation>Il n'y a pas de ruban dans l'imprimante. Insérez une cassette de ruban, puis relancez l'impression test (code </translation>
    </message>
    <message id="NoValueSelectedError">
        <source>No value is selected for this adjustment, so nothing was sent to the printer. Choose a value first (code </source>
        <translation>Aucune valeur n'est choisie pour cette correction, rien n'a donc été envoyé à l'imprimante. Choisissez d'abord une valeur (code </translation>
    </message>
    <message id="PowerSettingSetCommandError">
        <source>The power-on behaviour could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Le comportement à la mise sous tension n'a pas pu être envoyé à l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="PowerSettingGetCommandError">
        <source>The power-on behaviour was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Le comportement à la mise sous tension a été envoyé, mais la réponse de l'imprimante n'est pas arrivée. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB, puis réessayez (code </translation>
    </message>
    <message id="CommandSettingSetCommandError">
        <source>The command mode could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>Le mode de commande n'a pas pu être envoyé à l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="CommandSettingGetCommandError">
        <source>The command mode was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>Le mode de commande a été envoyé, mais la réponse de l'imprimante n'est pas arrivée. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB, puis réessayez (code </translation>
    </message>
    <message id="LengthSettingSetCommandError">
        <source>The print length adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>La correction de longueur d'impression n'a pas pu être envoyée à l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="LengthSettingGetCommandError">
        <source>The print length adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>La correction de longueur d'impression a été envoyée, mais la réponse de l'imprimante n'est pas arrivée. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB, puis réessayez (code </translation>
    </message>
    <message id="FullcutSettingSetCommandError">
        <source>The full-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>La correction de position de coupe complète n'a pas pu être envoyée à l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="FullcutSettingGetCommandError">
        <source>The full-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>La correction de position de coupe complète a été envoyée, mais la réponse de l'imprimante n'est pas arrivée. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB, puis réessayez (code </translation>
    </message>
    <message id="HalfcutSettingSetCommandError">
        <source>The half-cut position adjustment could not be sent to the printer. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device (code </source>
        <translation>La correction de position de demi-coupe n'a pas pu être envoyée à l'imprimante. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB (code </translation>
    </message>
    <message id="HalfcutSettingGetCommandError">
        <source>The half-cut position adjustment was sent, but the printer's answer did not arrive. Check that the printer is switched on and connected by USB, that no other program is using it, and that you are allowed to use its USB device, then try again (code </source>
        <translation>La correction de position de demi-coupe a été envoyée, mais la réponse de l'imprimante n'est pas arrivée. Vérifiez que l'imprimante est allumée et branchée en USB, qu'aucun autre programme ne l'utilise et que vous avez le droit d'utiliser son périphérique USB, puis réessayez (code </translation>
    </message>
    <message id="PowerSettingMatchingError">
        <source>The printer did not take the new power-on behaviour; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>L'imprimante n'a pas accepté le nouveau comportement à la mise sous tension ; la valeur qu'elle contient maintenant est affichée. Réessayez et, si cela échoue encore, éteignez puis rallumez l'imprimante (code </translation>
    </message>
    <message id="CommandSettingMatchingError">
        <source>The printer did not take the new command mode; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>L'imprimante n'a pas accepté le nouveau mode de commande ; la valeur qu'elle contient maintenant est affichée. Réessayez et, si cela échoue encore, éteignez puis rallumez l'imprimante (code </translation>
    </message>
    <message id="LengthSettingMatchingError">
        <source>The printer did not take the new print length adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>L'imprimante n'a pas accepté la nouvelle correction de longueur d'impression ; la valeur qu'elle contient maintenant est affichée. Réessayez et, si cela échoue encore, éteignez puis rallumez l'imprimante (code </translation>
    </message>
    <message id="FullcutSettingMatchingError">
        <source>The printer did not take the new full-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>L'imprimante n'a pas accepté la nouvelle correction de position de coupe complète ; la valeur qu'elle contient maintenant est affichée. Réessayez et, si cela échoue encore, éteignez puis rallumez l'imprimante (code </translation>
    </message>
    <message id="HulfcutSettingMatchingError">
        <source>The printer did not take the new half-cut position adjustment; the value it holds now is shown. Try again, and if it still fails, switch the printer off and on (code </source>
        <translation>L'imprimante n'a pas accepté la nouvelle correction de position de demi-coupe ; la valeur qu'elle contient maintenant est affichée. Réessayez et, si cela échoue encore, éteignez puis rallumez l'imprimante (code </translation>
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
        <translation>Utilisation : lx4170ctl [OPTION...] COMMANDE [ARGUMENT...]
Lit et modifie les réglages enregistrés dans une imprimante d'étiquettes Varnesk
LX-4170QDW.

Commandes :
%1
Réglages et leurs valeurs :
%2
Une valeur de length, full-cut ou half-cut peut s'écrire sans signe, sans zéro
initial, sans décimales ni unité quand elle désigne une seule valeur : 1%, +1 et
1.0% désignent +1.0% ; 0.5mm, +0.5 et .5 désignent +0.5mm ; 0 désigne la valeur
zéro. Une valeur de power ou command-mode peut être abrégée à son début quand
celui-ci désigne une seule valeur : esc, zim, ras. La casse ne compte pas,
dans les réglages, les valeurs et les groupes de remise à zéro. Une valeur avec
une espace se met entre guillemets : set command-mode "Zimbrel Template".

Options :
  --virtual STATEFILE  utiliser l'imprimante virtuelle gardée dans STATEFILE (créé
                       s'il manque) ; donnée à nouveau, une imprimante de plus ; la
                       variable LX4170_VIRTUAL_PRINTER fait de même (fichiers
                       séparés par ':')
  --serial SERIAL      utiliser l'imprimante de ce numéro de série
  --port PORT          utiliser l'imprimante à cet endroit : son chemin de port USB
                       tel que list l'affiche (par ex. 1-2.3), ou le fichier d'état
                       d'une imprimante virtuelle
  --all                exécuter la commande sur chaque imprimante du modèle
                       connectée, une fois chacune, par son port
  --json               écrire un objet JSON sur la sortie standard
  --lang LANG          langue des messages (%3) ; par défaut LANG/LC_MESSAGES
  --verbose            écrire la trace du transport USB sur la sortie d'erreur
                       (LX4170_TRACE=1 dans l'environnement fait de même)
  --help               afficher cette aide et quitter
  --version            afficher la version et quitter

Avec plusieurs imprimantes connectées, une commande autre que list et doctor
demande --serial, --port ou --all ; là où des numéros de série se répètent ou
manquent, --port ou --all.

Code de sortie : 0 succès ; 1 l'imprimante n'a pas pu être jointe ou a signalé
un échec (chaque message sur la sortie d'erreur) ; 2 la ligne de commande est
erronée ; 3 apply --check a trouvé un réglage qui changerait (un échec sur une
imprimante donne quand même 1). Avec --all et aucune imprimante du modèle
connectée, il n'y a rien à faire : 0, avec une ligne sur la sortie d'erreur.
Chaque objet --json porte "schema": 1, la version de sa forme.</translation>
    </message>
    <message id="CliTryHelp">
        <source>Try 'lx4170ctl --help' for more information.</source>
        <translation>Essayez « lx4170ctl --help » pour plus d'informations.</translation>
    </message>
    <message id="CliNoCommand">
        <source>no command given</source>
        <translation>aucune commande donnée</translation>
    </message>
    <message id="CliUnknownCommand">
        <source>unknown command '%1'</source>
        <translation>commande inconnue « %1 »</translation>
    </message>
    <message id="CliUnknownOption">
        <source>unknown option '%1'</source>
        <translation>option inconnue « %1 »</translation>
    </message>
    <message id="CliOptionNeedsValue">
        <source>option '%1' needs a value</source>
        <translation>l'option « %1 » demande une valeur</translation>
    </message>
    <message id="CliOptionNotForCommand">
        <source>option '%1' cannot be used with '%2'</source>
        <translation>l'option « %1 » ne peut pas être utilisée avec « %2 »</translation>
    </message>
    <message id="CliWrongArguments">
        <source>wrong arguments for '%1'; usage: %2</source>
        <translation>arguments erronés pour « %1 » ; utilisation : %2</translation>
    </message>
    <message id="CliUnknownSetting">
        <source>unknown setting '%1'; the settings are: %2</source>
        <translation>réglage inconnu « %1 » ; les réglages sont : %2</translation>
    </message>
    <message id="CliNoTestPrint">
        <source>'%1' has no test print; test prints exist for: %2</source>
        <translation>« %1 » n'a pas d'impression test ; les impressions test existent pour : %2</translation>
    </message>
    <message id="CliValueNotInList">
        <source>'%1' is not a value of %2; the values are: %3</source>
        <translation>« %1 » n'est pas une valeur de %2 ; les valeurs sont : %3</translation>
    </message>
    <message id="CliUnknownResetGroup">
        <source>unknown reset group '%1'; the groups are: %2</source>
        <translation>groupe de remise à zéro inconnu « %1 » ; les groupes sont : %2</translation>
    </message>
    <message id="CliUnknownLanguage">
        <source>no messages in the language '%1', using English; the languages are: %2</source>
        <translation>pas de messages dans la langue « %1 », l'anglais est utilisé ; les langues sont : %2</translation>
    </message>
    <message id="CliVirtualInUse">
        <source>using the virtual printer kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>utilisation de l'imprimante virtuelle gardée dans %1 (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliVirtualStateUnusable">
        <source>cannot use the virtual printer: %1</source>
        <translation>impossible d'utiliser l'imprimante virtuelle : %1</translation>
    </message>
    <message id="CliTestPrintDone">
        <source>test pattern printed: %1 %2</source>
        <translation>motif de test imprimé : %1 %2</translation>
    </message>
    <message id="CliCoverOpen">
        <source>cover: open</source>
        <translation>capot : ouvert</translation>
    </message>
    <message id="CliCoverClosed">
        <source>cover: closed</source>
        <translation>capot : fermé</translation>
    </message>
    <message id="CliTapeMissing">
        <source>tape: none</source>
        <translation>ruban : aucun</translation>
    </message>
    <message id="CliTapeLoaded">
        <source>tape: loaded</source>
        <translation>ruban : chargé</translation>
    </message>
    <message id="CliListNoSerial">
        <source>none</source>
        <translation>aucun</translation>
    </message>
    <message id="CliListNone">
        <source>no Varnesk LX-4170QDW printer found</source>
        <translation>aucune imprimante Varnesk LX-4170QDW trouvée</translation>
    </message>
    <message id="CliListFailed">
        <source>the USB devices cannot be listed (code %1)</source>
        <translation>les périphériques USB ne peuvent pas être listés (code %1)</translation>
    </message>
    <message id="AccessDeniedHelp">
        <source>You are not allowed to use the printer's USB device. Run 'lx4170ctl doctor' to see why and how to fix it.</source>
        <translation>Vous n'avez pas le droit d'utiliser le périphérique USB de l'imprimante. Lancez « lx4170ctl doctor » pour savoir pourquoi et comment y remédier.</translation>
    </message>
    <message id="PrinterBusyHelp">
        <source>Another program is using the printer, for example a print job. Wait until it has finished and try again; 'lx4170ctl doctor' shows which program holds it.</source>
        <translation>Un autre programme utilise l'imprimante, par exemple un travail d'impression. Attendez qu'il soit terminé et réessayez ; « lx4170ctl doctor » indique quel programme la tient.</translation>
    </message>
    <message id="Utf16ConverterMissingHelp">
        <source>The C library's text converter UTF-16LE is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>Le convertisseur de texte UTF-16LE de la bibliothèque C manque sur ce système, aucune imprimante ne peut donc être identifiée. Réinstallez les modules de conversion de la bibliothèque C (gconv ; sur Debian, le paquet libc6) et réessayez.</translation>
    </message>
    <message id="MacRomanConverterMissingHelp">
        <source>The C library's text converter MACINTOSH (Mac Roman) is missing on this system, so no printer can be identified. Reinstall the C library's converter modules (gconv; on Debian the package libc6) and try again.</source>
        <translation>Le convertisseur de texte MACINTOSH (Mac Roman) de la bibliothèque C manque sur ce système, aucune imprimante ne peut donc être identifiée. Réinstallez les modules de conversion de la bibliothèque C (gconv ; sur Debian, le paquet libc6) et réessayez.</translation>
    </message>
    <message id="DoctorOk">
        <source>ok: %1</source>
        <translation>ok : %1</translation>
    </message>
    <message id="DoctorNote">
        <source>note: %1</source>
        <translation>remarque : %1</translation>
    </message>
    <message id="DoctorProblem">
        <source>problem: %1</source>
        <translation>problème : %1</translation>
    </message>
    <message id="DoctorAllClear">
        <source>nothing stands between you and the printer</source>
        <translation>rien ne se trouve entre vous et l'imprimante</translation>
    </message>
    <message id="DoctorProblemCount">
        <source>problems found: %1</source>
        <translation>problèmes trouvés : %1</translation>
    </message>
    <message id="DoctorNoVirtual">
        <source>no virtual printer in use: the commands use the printer on USB</source>
        <translation>aucune imprimante virtuelle utilisée : les commandes utilisent l'imprimante sur USB</translation>
    </message>
    <message id="DoctorVirtualByOption">
        <source>the virtual printer kept in %1 is in use (--virtual): the commands use it, not a printer on USB; leave out --virtual to use the printer</source>
        <translation>l'imprimante virtuelle gardée dans %1 est utilisée (--virtual) : les commandes l'utilisent, pas une imprimante sur USB ; omettez --virtual pour utiliser l'imprimante</translation>
    </message>
    <message id="DoctorVirtualByVariable">
        <source>the virtual printer kept in %1 is in use (LX4170_VIRTUAL_PRINTER): the commands use it, not a printer on USB; unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>l'imprimante virtuelle gardée dans %1 est utilisée (LX4170_VIRTUAL_PRINTER) : les commandes l'utilisent, pas une imprimante sur USB ; supprimez LX4170_VIRTUAL_PRINTER (unset) pour utiliser l'imprimante</translation>
    </message>
    <message id="DoctorVirtualStateUnusable">
        <source>the virtual printer cannot be used: %1; correct the file, or remove it to start again with the printer's defaults</source>
        <translation>l'imprimante virtuelle ne peut pas être utilisée : %1 ; corrigez le fichier, ou supprimez-le pour repartir des valeurs par défaut de l'imprimante</translation>
    </message>
    <message id="DoctorVirtualNotConnected">
        <source>the virtual printer is switched to not connected: set faults.connected to true in %1</source>
        <translation>l'imprimante virtuelle est réglée sur non connectée : mettez faults.connected à true dans %1</translation>
    </message>
    <message id="DoctorVirtualOtherModel">
        <source>the virtual printer reports itself as %1 %2, so the commands do not find it: set the identity in %3 to Varnesk LX-4170QDW</source>
        <translation>l'imprimante virtuelle se présente comme %1 %2, les commandes ne la trouvent donc pas : mettez l'identité dans %3 à Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorVirtualReplyNone">
        <source>the virtual printer is switched never to answer: set faults.reply to "normal" in %1</source>
        <translation>l'imprimante virtuelle est réglée pour ne jamais répondre : mettez faults.reply à "normal" dans %1</translation>
    </message>
    <message id="DoctorVirtualReplyShort">
        <source>the virtual printer is switched to answer with 16 of the 32 bytes: set faults.reply to "normal" in %1</source>
        <translation>l'imprimante virtuelle est réglée pour répondre avec 16 des 32 octets : mettez faults.reply à "normal" dans %1</translation>
    </message>
    <message id="DoctorVirtualReplyLate">
        <source>the virtual printer answers after %1 ms (faults.reply in %2): every command waits that long</source>
        <translation>l'imprimante virtuelle répond après %1 ms (faults.reply dans %2) : chaque commande attend aussi longtemps</translation>
    </message>
    <message id="DoctorVirtualIgnoresSet">
        <source>the virtual printer is switched to keep its old values when a setting is written: set faults.ignore_set to false in %1</source>
        <translation>l'imprimante virtuelle est réglée pour garder ses anciennes valeurs quand un réglage est écrit : mettez faults.ignore_set à false dans %1</translation>
    </message>
    <message id="DoctorVirtualCoverOpen">
        <source>the virtual printer reports its cover open, so test prints are refused (status.cover_open in %1)</source>
        <translation>l'imprimante virtuelle signale son capot ouvert, les impressions test sont donc refusées (status.cover_open dans %1)</translation>
    </message>
    <message id="DoctorVirtualNoTape">
        <source>the virtual printer reports no tape, so test prints are refused (status.no_tape in %1)</source>
        <translation>l'imprimante virtuelle signale l'absence de ruban, les impressions test sont donc refusées (status.no_tape dans %1)</translation>
    </message>
    <message id="DoctorVirtualReady">
        <source>the virtual printer answers as a Varnesk LX-4170QDW</source>
        <translation>l'imprimante virtuelle répond comme une Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorUsbSkipped">
        <source>the printer on USB was not checked, since the virtual printer is in use</source>
        <translation>l'imprimante sur USB n'a pas été vérifiée, puisque l'imprimante virtuelle est utilisée</translation>
    </message>
    <message id="DoctorUsbListFailed">
        <source>the USB devices cannot be listed (code %1): is this a machine with USB?</source>
        <translation>les périphériques USB ne peuvent pas être listés (code %1) : cette machine a-t-elle de l'USB ?</translation>
    </message>
    <message id="DoctorNoPrinter">
        <source>no Varnesk LX-4170QDW printer on USB: connect it with a USB cable and switch it on</source>
        <translation>aucune imprimante Varnesk LX-4170QDW sur USB : branchez-la avec un câble USB et allumez-la</translation>
    </message>
    <message id="DoctorPrinterFound">
        <source>a Varnesk LX-4170QDW is on USB: bus %1, address %2, serial number %3</source>
        <translation>une Varnesk LX-4170QDW est sur USB : bus %1, adresse %2, numéro de série %3</translation>
    </message>
    <message id="DoctorCanOpen">
        <source>you may open its USB device %1</source>
        <translation>vous pouvez ouvrir son périphérique USB %1</translation>
    </message>
    <message id="DoctorNoAccess">
        <source>you may not open its USB device %1 (owner %2, group %3, mode %4): %5</source>
        <translation>vous ne pouvez pas ouvrir son périphérique USB %1 (propriétaire %2, groupe %3, mode %4) : %5</translation>
    </message>
    <message id="DoctorFixInstallRule">
        <source>install the udev rule (the lx4170-settings package does), then run as root: %1</source>
        <translation>installez la règle udev (le paquet lx4170-settings le fait), puis lancez en root : %1</translation>
    </message>
    <message id="DoctorFixReload">
        <source>the udev rule is installed but has not reached the device; run as root: %1, or plug the printer in again; the rule gives access to the user at the computer's own screen and keyboard only</source>
        <translation>la règle udev est installée mais n'a pas atteint le périphérique ; lancez en root : %1, ou rebranchez l'imprimante ; la règle donne l'accès à l'utilisateur assis devant l'écran et le clavier de l'ordinateur seulement</translation>
    </message>
    <message id="DoctorCannotOpen">
        <source>its USB device %1 cannot be opened (code %2): unplug the printer and plug it in again</source>
        <translation>son périphérique USB %1 ne peut pas être ouvert (code %2) : débranchez l'imprimante et rebranchez-la</translation>
    </message>
    <message id="DoctorRuleInstalled">
        <source>the udev rule is installed: %1</source>
        <translation>la règle udev est installée : %1</translation>
    </message>
    <message id="DoctorRuleMissing">
        <source>the udev rule %1 is not installed, so only root may open the printer: install the lx4170-settings package, then run as root: %2</source>
        <translation>la règle udev %1 n'est pas installée, seul root peut donc ouvrir l'imprimante : installez le paquet lx4170-settings, puis lancez en root : %2</translation>
    </message>
    <message id="DoctorDriverBound">
        <source>the kernel driver %1 is bound to its printer interface: that is fine, it is detached while a command talks to the printer</source>
        <translation>le pilote du noyau %1 est lié à son interface d'imprimante : c'est normal, il est détaché pendant qu'une commande parle à l'imprimante</translation>
    </message>
    <message id="DoctorDriverBoundUnnamed">
        <source>a kernel driver is bound to its printer interface: that is fine, it is detached while a command talks to the printer</source>
        <translation>un pilote du noyau est lié à son interface d'imprimante : c'est normal, il est détaché pendant qu'une commande parle à l'imprimante</translation>
    </message>
    <message id="DoctorNoDriver">
        <source>no kernel driver is bound to its printer interface</source>
        <translation>aucun pilote du noyau n'est lié à son interface d'imprimante</translation>
    </message>
    <message id="DoctorDriverUnchecked">
        <source>whether a kernel driver is bound cannot be checked without access to the device</source>
        <translation>sans accès au périphérique, on ne peut pas vérifier si un pilote du noyau est lié</translation>
    </message>
    <message id="DoctorNotHeld">
        <source>no other program holds its printer interface</source>
        <translation>aucun autre programme ne tient son interface d'imprimante</translation>
    </message>
    <message id="DoctorHeldUnchecked">
        <source>whether another program holds its printer interface cannot be checked without access to the device</source>
        <translation>sans accès au périphérique, on ne peut pas vérifier si un autre programme tient son interface d'imprimante</translation>
    </message>
    <message id="DoctorHeldByPrintJob">
        <source>a print job holds its printer interface (%1): wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>un travail d'impression tient son interface d'imprimante (%1) : attendez qu'il soit terminé (lpstat -o liste les travaux), puis réessayez</translation>
    </message>
    <message id="DoctorHeldBy">
        <source>another program holds its printer interface: %1; wait until it has finished, or end it</source>
        <translation>un autre programme tient son interface d'imprimante : %1 ; attendez qu'il soit terminé, ou arrêtez-le</translation>
    </message>
    <message id="DoctorHeldByUnknown">
        <source>another program holds its printer interface, perhaps a print job: wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>un autre programme tient son interface d'imprimante, peut-être un travail d'impression : attendez qu'il soit terminé (lpstat -o liste les travaux), puis réessayez</translation>
    </message>
    <message id="DoctorHeldThroughDriver">
        <source>a program prints through the kernel driver (%1): wait until it has finished, then try again</source>
        <translation>un programme imprime par le pilote du noyau (%1) : attendez qu'il soit terminé, puis réessayez</translation>
    </message>
    <message id="DoctorClaimFailed">
        <source>whether another program holds its printer interface is not known: claiming it failed (code %1)</source>
        <translation>on ne sait pas si un autre programme tient son interface d'imprimante : la réserver a échoué (code %1)</translation>
    </message>
    <message id="DoctorProcess">
        <source>%1, process %2</source>
        <translation>%1, processus %2</translation>
    </message>
    <message id="DoctorQueues">
        <source>print queue of the model installed: %1 (the window offers it)</source>
        <translation>file d'impression du modèle installée : %1 (la fenêtre la propose)</translation>
    </message>
    <message id="DoctorNoQueue">
        <source>no print queue of the model is installed; only the window's printer name needs one: start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>aucune file d'impression du modèle n'est installée ; seul le nom d'imprimante de la fenêtre en a besoin : lancez la fenêtre par lx4170-settings "%1", ou ajoutez l'imprimante dans les paramètres d'impression du système avec un pilote dont la marque et le modèle commencent par %1</translation>
    </message>
    <message id="DoctorNoPrintSystem">
        <source>the print queues cannot be listed: the print system's library cannot be loaded (%1): install libcups2 (as root: apt install libcups2)</source>
        <translation>les files d'impression ne peuvent pas être listées : la bibliothèque du système d'impression ne peut pas être chargée (%1) : installez libcups2 (en root : apt install libcups2)</translation>
    </message>
    <message id="DoctorFixInstallPrintSystem">
        <source>install libcups2 (as root: apt install libcups2)</source>
        <translation>installez libcups2 (en root : apt install libcups2)</translation>
    </message>
    <message id="CliHelpList">
        <source>list the printers of this model: bus, address, serial number
and whether you may open them (ok, no permission, busy)</source>
        <translation>lister les imprimantes de ce modèle : bus, adresse,
numéro de série et si vous pouvez les ouvrir (ok, pas de
droit, occupée)</translation>
    </message>
    <message id="CliHelpGet">
        <source>show settings (all five when none is named)</source>
        <translation>afficher des réglages (les cinq quand aucun n'est nommé)</translation>
    </message>
    <message id="CliHelpSet">
        <source>write a setting, then show the value read back</source>
        <translation>écrire un réglage, puis afficher la valeur relue</translation>
    </message>
    <message id="CliHelpReset">
        <source>reset power and command-mode (basic), or length,
full-cut and half-cut (calibration) to their defaults</source>
        <translation>remettre power et command-mode (basic), ou length,
full-cut et half-cut (calibration) à leurs valeurs par
défaut</translation>
    </message>
    <message id="CliHelpTestPrint">
        <source>print the test pattern of length, full-cut or half-cut
with VALUE, without storing the value</source>
        <translation>imprimer le motif de test de length, full-cut ou half-cut
avec VALUE, sans enregistrer la valeur</translation>
    </message>
    <message id="CliHelpStatus">
        <source>show whether the cover is open and a tape is loaded</source>
        <translation>afficher si le capot est ouvert et si un ruban est chargé</translation>
    </message>
    <message id="CliHelpApply">
        <source>write the settings of a profile (a JSON object as get --json
prints it; - reads standard input) that differ from the
printer's; with --check only show what would change</source>
        <translation>écrire les réglages d'un profil (un objet JSON tel que
get --json l'écrit ; - lit l'entrée standard) qui
diffèrent de ceux de l'imprimante ; avec --check, montrer
seulement ce qui changerait</translation>
    </message>
    <message id="CliHelpDoctor">
        <source>what stands between you and the printer, and how to fix it</source>
        <translation>ce qui se trouve entre vous et l'imprimante, et comment y
remédier</translation>
    </message>
    <message id="CliSeveralPrinters">
        <source>%1 printers of the model are connected (serial numbers %2); nothing was sent: choose one with --serial SERIAL or --port PORT, or use --all for every one</source>
        <translation>%1 imprimantes du modèle sont connectées (numéros de série %2) ; rien n'a été envoyé : choisissez-en une avec --serial SERIAL ou --port PORT, ou utilisez --all pour chacune</translation>
    </message>
    <message id="CliUnknownSerial">
        <source>no connected printer of the model has the serial number %1; the serial numbers connected: %2</source>
        <translation>aucune imprimante du modèle connectée n'a le numéro de série %1 ; les numéros de série connectés : %2</translation>
    </message>
    <message id="CliOptionsConflict">
        <source>options '%1' and '%2' cannot be used together</source>
        <translation>les options « %1 » et « %2 » ne peuvent pas être utilisées ensemble</translation>
    </message>
    <message id="CliProfileUnreadable">
        <source>cannot read the profile %1: %2</source>
        <translation>impossible de lire le profil %1 : %2</translation>
    </message>
    <message id="CliProfileNotAnObject">
        <source>the profile %1 is not a JSON object such as get --json prints</source>
        <translation>le profil %1 n'est pas un objet JSON tel que get --json l'écrit</translation>
    </message>
    <message id="CliProfileUnknownKeys">
        <source>the profile %1 holds keys that are not settings: %2; the settings are: %3</source>
        <translation>le profil %1 contient des clés qui ne sont pas des réglages : %2 ; les réglages sont : %3</translation>
    </message>
    <message id="CliApplyChanged">
        <source>%1: %2 -&gt; %3 (changed)</source>
        <translation>%1 : %2 -&gt; %3 (modifié)</translation>
    </message>
    <message id="CliApplyUnchanged">
        <source>%1: %2 (unchanged)</source>
        <translation>%1 : %2 (inchangé)</translation>
    </message>
    <message id="CliApplyWouldChange">
        <source>%1: %2 -&gt; %3 (would change)</source>
        <translation>%1 : %2 -&gt; %3 (serait modifié)</translation>
    </message>
    <message id="CliApplyNotRead">
        <source>nothing was written, since not every setting of the profile could be read from the printer</source>
        <translation>rien n'a été écrit, car tous les réglages du profil n'ont pas pu être lus dans l'imprimante</translation>
    </message>
    <message id="CliReadBackDiffers">
        <source>%1: %2 was asked for, but the printer holds %3</source>
        <translation>%1 : %2 était demandé, mais l'imprimante contient %3</translation>
    </message>
    <message id="CliCannotWriteOutput">
        <source>cannot write to standard output: %1</source>
        <translation>impossible d'écrire sur la sortie standard : %1</translation>
    </message>
    <message id="DoctorFixLeaveOption">
        <source>leave out --virtual to use the printer</source>
        <translation>omettez --virtual pour utiliser l'imprimante</translation>
    </message>
    <message id="DoctorFixUnsetVariable">
        <source>unset LX4170_VIRTUAL_PRINTER to use the printer</source>
        <translation>supprimez LX4170_VIRTUAL_PRINTER (unset) pour utiliser l'imprimante</translation>
    </message>
    <message id="DoctorFixStateFile">
        <source>correct the file, or remove it to start again with the printer's defaults</source>
        <translation>corrigez le fichier, ou supprimez-le pour repartir des valeurs par défaut de l'imprimante</translation>
    </message>
    <message id="DoctorFixConnected">
        <source>set faults.connected to true in %1</source>
        <translation>mettez faults.connected à true dans %1</translation>
    </message>
    <message id="DoctorFixIdentity">
        <source>set the identity in %1 to Varnesk LX-4170QDW</source>
        <translation>mettez l'identité dans %1 à Varnesk LX-4170QDW</translation>
    </message>
    <message id="DoctorFixReply">
        <source>set faults.reply to "normal" in %1</source>
        <translation>mettez faults.reply à "normal" dans %1</translation>
    </message>
    <message id="DoctorFixIgnoreSet">
        <source>set faults.ignore_set to false in %1</source>
        <translation>mettez faults.ignore_set à false dans %1</translation>
    </message>
    <message id="DoctorFixConnect">
        <source>connect it with a USB cable and switch it on</source>
        <translation>branchez-la avec un câble USB et allumez-la</translation>
    </message>
    <message id="DoctorFixReplug">
        <source>unplug the printer and plug it in again</source>
        <translation>débranchez l'imprimante et rebranchez-la</translation>
    </message>
    <message id="DoctorFixRuleMissing">
        <source>install the lx4170-settings package, then run as root: %1</source>
        <translation>installez le paquet lx4170-settings, puis lancez en root : %1</translation>
    </message>
    <message id="DoctorFixWaitForJob">
        <source>wait until it has finished (lpstat -o lists the jobs), then try again</source>
        <translation>attendez qu'il soit terminé (lpstat -o liste les travaux), puis réessayez</translation>
    </message>
    <message id="DoctorFixEndProgram">
        <source>wait until it has finished, or end it</source>
        <translation>attendez qu'il soit terminé, ou arrêtez-le</translation>
    </message>
    <message id="DoctorFixWaitForDriver">
        <source>wait until it has finished, then try again</source>
        <translation>attendez qu'il soit terminé, puis réessayez</translation>
    </message>
    <message id="DoctorFixAddQueue">
        <source>start the window as lx4170-settings "%1", or add the printer in the system's printer settings with a driver whose make and model begins with %1</source>
        <translation>lancez la fenêtre par lx4170-settings "%1", ou ajoutez l'imprimante dans les paramètres d'impression du système avec un pilote dont la marque et le modèle commencent par %1</translation>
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
        <translation>attention : les imprimantes en %2 partagent le numéro de série %1 ; choisissez-en une avec --port PORT</translation>
    </message>
    <message id="CliSeveralPrintersByPort">
        <source>%1 printers of the model are connected, not all with a serial number of their own (ports %2); nothing was sent: choose one with --port PORT, or use --all for every one</source>
        <translation>%1 imprimantes du modèle sont connectées, pas toutes avec un numéro de série propre (ports %2) ; rien n'a été envoyé : choisissez-en une avec --port PORT, ou utilisez --all pour chacune</translation>
    </message>
    <message id="CliSerialNotUnique">
        <source>%1 connected printers have the serial number %2 (ports %3); nothing was sent: choose one with --port PORT</source>
        <translation>%1 imprimantes connectées ont le numéro de série %2 (ports %3) ; rien n'a été envoyé : choisissez-en une avec --port PORT</translation>
    </message>
    <message id="CliNoPrinterAtPort">
        <source>no connected printer of the model is at %1; the ports connected: %2</source>
        <translation>aucune imprimante du modèle connectée n'est en %1 ; les ports connectés : %2</translation>
    </message>
    <message id="CliNoPrinterAtPortWithSerial">
        <source>no connected printer of the model at %1 has the serial number %2; the ports connected: %3</source>
        <translation>aucune imprimante du modèle connectée en %1 n'a le numéro de série %2 ; les ports connectés : %3</translation>
    </message>
    <message id="DoctorSharedSerial">
        <source>the printers at %2 share the serial number %1: commands choose one of them with --port PORT, and --all reaches each once</source>
        <translation>les imprimantes en %2 partagent le numéro de série %1 : les commandes en choisissent une avec --port PORT, et --all atteint chacune une fois</translation>
    </message>
    <message id="CliAllNoPrinter">
        <source>no Varnesk LX-4170QDW printer is connected: nothing to do</source>
        <translation>aucune imprimante Varnesk LX-4170QDW n'est connectée : rien à faire</translation>
    </message>
    <message id="CliProfileSchemaUnknown">
        <source>the profile %1 has "schema": %2, but this lx4170ctl reads profiles of schema %3 (or without "schema")</source>
        <translation>le profil %1 a "schema": %2, mais ce lx4170ctl lit les profils du schéma %3 (ou sans "schema")</translation>
    </message>
    <message id="CliHelpCompletion">
        <source>print the completion script for bash, zsh or fish</source>
        <translation>écrire le script de complétion pour bash, zsh ou fish</translation>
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
        <translation>N° DE SÉRIE</translation>
    </message>
    <message id="CliListProduct">
        <source>PRODUCT</source>
        <translation>PRODUIT</translation>
    </message>
    <message id="CliListRelease">
        <source>RELEASE</source>
        <translation>VERSION</translation>
    </message>
    <message id="CliListAccess">
        <source>ACCESS</source>
        <translation>ACCÈS</translation>
    </message>
    <message id="CliListDeviceId">
        <source>DEVICE ID</source>
        <translation>ID DU PÉRIPHÉRIQUE</translation>
    </message>
    <message id="CliListAccessOk">
        <source>you may open it</source>
        <translation>vous pouvez l'ouvrir</translation>
    </message>
    <message id="CliListAccessBusy">
        <source>another program is using it</source>
        <translation>un autre programme l'utilise</translation>
    </message>
    <message id="CliListAccessNoPermission">
        <source>no permission (code %1)</source>
        <translation>pas de droit (code %1)</translation>
    </message>
    <message id="CliListAccessCannotOpen">
        <source>cannot be opened (code %1)</source>
        <translation>ne peut pas être ouverte (code %1)</translation>
    </message>
    <message id="CliNotAskedAfterNoAnswer">
        <source>%1 was not read: the printer gave no answer to the read of %2, so it was not asked again</source>
        <translation>%1 n'a pas été lu : l'imprimante n'a pas répondu à la lecture de %2, elle n'a donc pas été interrogée à nouveau</translation>
    </message>
    <message id="StatusChosen">
        <source>The chosen printer</source>
        <translation>L'imprimante choisie</translation>
    </message>
    <message id="StatusRunning">
        <source>%1: %2</source>
        <translation>%1 : %2</translation>
    </message>
    <message id="StatusStopped">
        <source>%1: stopped; the values not read show as unknown</source>
        <translation>%1 : arrêté ; les valeurs non lues s'affichent comme inconnues</translation>
    </message>
    <message id="StatusUnplugged">
        <source>%1 was unplugged; connect it again, or choose another printer</source>
        <translation>%1 a été débranchée ; rebranchez-la, ou choisissez une autre imprimante</translation>
    </message>
    <message id="PrinterChoicePlaceholder">
        <source>Choose a printer</source>
        <translation>Choisissez une imprimante</translation>
    </message>
    <message id="SaveSettingsMenuTitle">
        <source>Save Settings…</source>
        <translation>Enregistrer les réglages…</translation>
    </message>
    <message id="ApplySettingsMenuTitle">
        <source>Apply Settings…</source>
        <translation>Appliquer des réglages…</translation>
    </message>
    <message id="ProfileFileFilter">
        <source>Settings profiles (*.json)</source>
        <translation>Profils de réglages (*.json)</translation>
    </message>
    <message id="ProfileSaveTitle">
        <source>Save the printer's settings</source>
        <translation>Enregistrer les réglages de l'imprimante</translation>
    </message>
    <message id="ProfileApplyTitle">
        <source>Apply settings from a file</source>
        <translation>Appliquer les réglages d'un fichier</translation>
    </message>
    <message id="ProfileSaveProgress">
        <source>Reading the settings to save them…</source>
        <translation>Lecture des réglages pour les enregistrer…</translation>
    </message>
    <message id="ProfileApplyProgress">
        <source>Applying the settings of the profile…</source>
        <translation>Application des réglages du profil…</translation>
    </message>
    <message id="ProfileSaved">
        <source>The settings were saved in %1.</source>
        <translation>Les réglages ont été enregistrés dans %1.</translation>
    </message>
    <message id="ProfileNotRead">
        <source>Not every setting could be read: nothing was saved.</source>
        <translation>Tous les réglages n'ont pas pu être lus : rien n'a été enregistré.</translation>
    </message>
    <message id="ProfileNotWritten">
        <source>The settings could not be saved in %1: %2</source>
        <translation>Les réglages n'ont pas pu être enregistrés dans %1 : %2</translation>
    </message>
    <message id="ProfileChanged">
        <source>Changed:</source>
        <translation>Modifié :</translation>
    </message>
    <message id="ProfileUnchanged">
        <source>The printer already holds every setting of the profile.</source>
        <translation>L'imprimante contient déjà tous les réglages du profil.</translation>
    </message>
    <message id="ProfileNotApplied">
        <source>Not every setting could be read or written; the messages shown said which.</source>
        <translation>Tous les réglages n'ont pas pu être lus ou écrits ; les messages affichés ont dit lesquels.</translation>
    </message>
    <message id="ProfileApplyEvery">
        <source>Apply the profile to every connected printer of the model as well (%1)?</source>
        <translation>Appliquer aussi le profil à chaque imprimante du modèle connectée (%1) ?</translation>
    </message>
    <message id="ProfileApplyEveryButton">
        <source>Apply to Every Printer</source>
        <translation>Appliquer à chaque imprimante</translation>
    </message>
    <message id="ProfileApplyChosenButton">
        <source>Only the Chosen Printer</source>
        <translation>Seulement l'imprimante choisie</translation>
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
        <translation>Utilisation : lx4170-settings [--verbose] ["Varnesk LX-4170QDW"]

La fenêtre de réglages de l'imprimante d'étiquettes Varnesk LX-4170QDW.

  "Varnesk LX-4170QDW"  démarrer tout de suite, sans choisir de file d'impression
  --verbose             écrire la trace de chaque échange USB sur la sortie d'erreur
  -h, --help            afficher cette aide et quitter
  --version             afficher la version et quitter

LX4170_VIRTUAL_PRINTER=FICHIER_ETAT lx4170-settings "Varnesk LX-4170QDW"
  démarre la fenêtre avec une imprimante virtuelle au lieu d'une sur USB.</translation>
    </message>
    <message id="StatusChosenConnected">
        <source>The chosen printer is connected</source>
        <translation>L'imprimante choisie est connectée</translation>
    </message>
    <message id="CliValueAmbiguous">
        <source>'%1' could be more than one value of %2: %3; write more of it</source>
        <translation>« %1 » pourrait être plus d'une valeur de %2 : %3 ; écrivez-en davantage</translation>
    </message>
    <message id="CliQuoteTheValue">
        <source>wrong arguments for 'set': it takes one value, and a value with a blank goes in quotes: lx4170ctl set %1 "%2"</source>
        <translation>arguments erronés pour « set » : il prend une seule valeur, et une valeur avec une espace se met entre guillemets : lx4170ctl set %1 "%2"</translation>
    </message>
    <message id="CliNoPrinter">
        <source>no %1 is connected by USB; lx4170ctl list shows what is connected, lx4170ctl doctor says why, and lx4170ctl --virtual FILE get tries the tool without a printer</source>
        <translation>aucune %1 n'est connectée par USB ; lx4170ctl list montre ce qui est connecté, lx4170ctl doctor dit pourquoi, et lx4170ctl --virtual FILE get essaie l'outil sans imprimante</translation>
    </message>
    <message id="CliVirtualsInUse">
        <source>using the virtual printers kept in %1 (LX4170_VIRTUAL_PRINTER)</source>
        <translation>utilisation des imprimantes virtuelles gardées dans %1 (LX4170_VIRTUAL_PRINTER)</translation>
    </message>
    <message id="CliProfileFolder">
        <source>the profile %1 is a folder; name the file that get --json wrote</source>
        <translation>le profil %1 est un dossier ; nommez le fichier que get --json a écrit</translation>
    </message>
    <message id="CliProfileNotAFile">
        <source>the profile %1 is not a regular file; a profile is read from a file, a FIFO or standard input (-)</source>
        <translation>le profil %1 n'est pas un fichier ordinaire ; un profil se lit depuis un fichier, une FIFO ou l'entrée standard (-)</translation>
    </message>
    <message id="CliProfileTooLarge">
        <source>the profile %1 is larger than 1 MiB; a profile that get --json wrote has a few hundred bytes</source>
        <translation>le profil %1 dépasse 1 Mio ; un profil écrit par get --json fait quelques centaines d'octets</translation>
    </message>
    <message id="CliProfileDuplicateKey">
        <source>the profile %1 holds the key "%2" more than once (again on line %3); each key may appear once in its object</source>
        <translation>le profil %1 contient la clé "%2" plus d'une fois (de nouveau à la ligne %3) ; chaque clé ne peut apparaître qu'une fois dans son objet</translation>
    </message>
    <message id="CliProfileMalformed">
        <source>the profile %1 is not valid JSON at line %2, column %3</source>
        <translation>le profil %1 n'est pas du JSON valide, à la ligne %2, colonne %3</translation>
    </message>
    <message id="CliProfileFromFailedRead">
        <source>the profile %1 comes from a read that failed (its "errors" list is not empty); save a new one with lx4170ctl get --json</source>
        <translation>le profil %1 vient d'une lecture qui a échoué (sa liste "errors" n'est pas vide) ; enregistrez-en un nouveau avec lx4170ctl get --json</translation>
    </message>
    <message id="CliProfileFromFailedReadNotRead">
        <source>the profile %1 comes from a read that failed; these settings were not read: %2; save a new one with lx4170ctl get --json</source>
        <translation>le profil %1 vient d'une lecture qui a échoué ; ces réglages n'ont pas été lus : %2 ; enregistrez-en un nouveau avec lx4170ctl get --json</translation>
    </message>
    <message id="CliWireLogNotWritten">
        <source>the virtual printer's wire log was not written: %1; the exchanges went on without it</source>
        <translation>le journal des échanges de l'imprimante virtuelle n'a pas été écrit : %1 ; les échanges ont continué sans lui</translation>
    </message>
    <message id="CliDidYouMean">
        <source>; did you mean '%1'?</source>
        <translation> ; vouliez-vous dire « %1 » ?</translation>
    </message>
    <message id="CliSetSwapped">
        <source>'%1' is a value of %2, not a setting; the setting comes first: lx4170ctl set %2 %1</source>
        <translation>« %1 » est une valeur de %2, pas un réglage ; le réglage vient en premier : lx4170ctl set %2 %1</translation>
    </message>
    <message id="CliVirtualNamesCommand">
        <source>option '--virtual' takes a state file, but '%1' is a command: name the state file before it (--virtual FILE %1), or write ./%1 for a state file of that name</source>
        <translation>l'option « --virtual » prend un fichier d'état, mais « %1 » est une commande : nommez le fichier d'état avant elle (--virtual FICHIER %1), ou écrivez ./%1 pour un fichier d'état de ce nom</translation>
    </message>
    <message id="CliNoVirtualPrinter">
        <source>no %1 is connected on the virtual bus; lx4170ctl doctor says why (a state file may set faults.connected to false, or another identity)</source>
        <translation>aucune %1 n'est connectée au bus virtuel ; lx4170ctl doctor dit pourquoi (un fichier d'état peut mettre faults.connected à false, ou une autre identité)</translation>
    </message>
    <message id="HelpMenuTitle">
        <source>&amp;Help</source>
        <translation>&amp;Aide</translation>
    </message>
    <message id="AboutVersion">
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message id="AboutLicence">
        <source>Free software under the MIT License, without any warranty.</source>
        <translation>Logiciel libre sous licence MIT, sans aucune garantie.</translation>
    </message>
    <message id="StatusStoppedShown">
        <source>%1: stopped; the values shown are the printer's</source>
        <translation>%1 : arrêté ; les valeurs affichées sont celles de l'imprimante</translation>
    </message>
    <message id="StatusStoppedSent">
        <source>%1: stopped after a new value of %2 was sent; it shows as unknown until it is read again</source>
        <translation>%1 : arrêté après l'envoi d'une nouvelle valeur de %2 ; elle s'affiche comme inconnue jusqu'à sa prochaine lecture</translation>
    </message>
    <message id="StatusTestPrinted">
        <source>%1: the test pattern for %2 was sent to the printer</source>
        <translation>%1 : le motif de test pour %2 a été envoyé à l'imprimante</translation>
    </message>
    <message id="CliTraceVariableUnknown">
        <source>LX4170_TRACE=%1 is not understood and leaves the trace off; 1, yes, true or on turn it on, 0, no, false or off leave it off</source>
        <translation>LX4170_TRACE=%1 n'est pas compris et laisse la trace désactivée ; 1, yes, true ou on l'activent, 0, no, false ou off la laissent désactivée</translation>
    </message>
    <message id="CliApplyRefused">
        <source>%1: %2 -&gt; %3 refused (the printer holds %4)</source>
        <translation>%1 : %2 -&gt; %3 refusé (l'imprimante garde %4)</translation>
    </message>
    <message id="CliApplyNotWritten">
        <source>%1: %2 (not written: %3)</source>
        <translation>%1 : %2 (non écrit : %3)</translation>
    </message>
    <message id="CliFewerParallelRuns">
        <source>only %1 printers could be reached at a time (a limit on processes or threads); all %2 were reached, the others in turn, and nothing was left out</source>
        <translation>seules %1 imprimantes ont pu être jointes à la fois (une limite de processus ou de fils d'exécution) ; les %2 ont toutes été jointes, les autres à tour de rôle, et rien n'a été omis</translation>
    </message>
    <message id="CliPrinterUnidentified">
        <source>a printer-class USB device at port %1 did not say who it is (its identity request failed twice): it may be busy; try again in a moment, and if it goes on, unplug it and plug it in again</source>
        <translation>un périphérique USB de classe imprimante au port %1 n'a pas dit qui il est (sa demande d'identité a échoué deux fois) : il est peut-être occupé ; réessayez dans un instant, et si cela continue, débranchez-le et rebranchez-le</translation>
    </message>
    <message id="CliNoAnswer">
        <source>The printer did not answer in %1 s. Check that it is switched on and connected by USB, then try again.</source>
        <translation>L'imprimante n'a pas répondu en %1 s. Vérifiez qu'elle est allumée et connectée par USB, puis réessayez.</translation>
    </message>
    <message id="DoctorFixNoSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard, and no one is logged in there; log in there, or have root add you to the group %1 (as root: usermod -aG %1 %2, then log in again), or run as root</source>
        <translation>la règle udev a donné le périphérique à l'utilisateur de l'écran et du clavier de l'ordinateur, et personne n'y est connecté ; connectez-vous-y, ou faites-vous ajouter par root au groupe %1 (en tant que root : usermod -aG %1 %2, puis reconnectez-vous), ou lancez en tant que root</translation>
    </message>
    <message id="DoctorFixNotSeatUser">
        <source>the udev rule has given the device to the user at the computer's own screen and keyboard (%1), and that is not you; log in there, or have root add you to the group %2 (as root: usermod -aG %2 %3, then log in again), or run as root</source>
        <translation>la règle udev a donné le périphérique à l'utilisateur de l'écran et du clavier de l'ordinateur (%1), et ce n'est pas vous ; connectez-vous-y, ou faites-vous ajouter par root au groupe %2 (en tant que root : usermod -aG %2 %3, puis reconnectez-vous), ou lancez en tant que root</translation>
    </message>
    <message id="RepliesUndecidedHelp">
        <source>The printer's replies could not be told apart from replies to another program's requests, so no value is shown. Wait until no print job is running and try again.</source>
        <translation>Les réponses de l'imprimante n'ont pas pu être distinguées de réponses aux requêtes d'un autre programme ; aucune valeur n'est donc affichée. Attendez qu'aucun travail d'impression ne soit en cours et réessayez.</translation>
    </message>
    <message id="CliSettingNotRead">
        <source>%1: not read</source>
        <translation>%1 : non lu</translation>
    </message>
</context>
</TS>
