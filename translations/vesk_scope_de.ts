<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>DeviceFailure</name>
    <message>
        <location filename="../src/app/device/device.cpp" line="+22"/>
        <source>HTTP status %1</source>
        <translation>HTTP-Status %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no answer within the time limit</source>
        <translation>keine Antwort innerhalb der Zeitgrenze</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>device not found</source>
        <translation>Gerät nicht gefunden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>connection closed by the device</source>
        <translation>Verbindung vom Gerät geschlossen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>reply too large</source>
        <translation>Antwort zu groß</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>frame too short</source>
        <translation>Datenrahmen zu kurz</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>replaced by a newer setting</source>
        <translation>durch eine neuere Einstellung ersetzt</translation>
    </message>
</context>
<context>
    <name>FileDialogs</name>
    <message>
        <location filename="../src/host/services/desktop_services.cpp" line="+87"/>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 files (%2)</source>
        <translation>%1-Dateien (%2)</translation>
    </message>
</context>
<context>
    <name>FirmwareGates</name>
    <message>
        <location filename="../src/app/firmware/firmware_gates.cpp" line="+21"/>
        <source>device returned no calibration_in_progress</source>
        <translation>Gerät meldete kein calibration_in_progress</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>device returned calibration_in_progress %1</source>
        <translation>Gerät meldete calibration_in_progress %1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>an unknown version</source>
        <translation>eine unbekannte Version</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Arbitrary waveform unavailable</source>
        <translation>Arbiträre Signalform nicht verfügbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The arbitrary waveform generator needs firmware v2.1.0 or later. This device is running %1. Update the firmware to use ARB.</source>
        <translation>Der Generator für arbiträre Signalformen benötigt Firmware v2.1.0 oder neuer. Auf diesem Gerät läuft %1. Aktualisieren Sie die Firmware, um ARB zu nutzen.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Recalibration unavailable</source>
        <translation>Nachkalibrierung nicht verfügbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On-demand voltmeter recalibration needs firmware v2.2.0 or later (earlier firmware need to unplug/replug USB cable to calibrate on-boot.This device is running %1. Update the firmware to use this.</source>
        <translation>Die Nachkalibrierung des Voltmeters auf Anforderung benötigt Firmware v2.2.0 oder neuer (ältere Firmware kalibriert nur beim Start; dazu das USB-Kabel aus- und wieder einstecken). Auf diesem Gerät läuft %1. Aktualisieren Sie die Firmware, um diese Funktion zu nutzen.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Piano Mode unavailable</source>
        <translation>Klaviermodus nicht verfügbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Piano Mode needs firmware v2.0.0 or later (adds the UDP endpoint it depends on). This device is running %1. Update the firmware to use Piano Mode.</source>
        <translation>Der Klaviermodus benötigt Firmware v2.0.0 oder neuer (sie bringt den UDP-Endpunkt mit, den er braucht). Auf diesem Gerät läuft %1. Aktualisieren Sie die Firmware, um den Klaviermodus zu nutzen.</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Recalibrate ADC?</source>
        <translation>ADC nachkalibrieren?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This takes a few seconds and will briefly freeze the live trace while the device recalibrates. Continue?</source>
        <translation>Das dauert einige Sekunden; während das Gerät nachkalibriert, steht die laufende Kurve kurz still. Fortfahren?</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Recalibrate</source>
        <translation>Nachkalibrieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Demo mode: nothing to calibrate.</source>
        <translation>Demomodus: Es gibt nichts zu kalibrieren.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Calibrating...</source>
        <translation>Kalibrierung läuft …</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Calibration failed: %1</source>
        <translation>Kalibrierung fehlgeschlagen: %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Calibration still running after 15 s; check the device.</source>
        <translation>Kalibrierung läuft nach 15 s noch; bitte das Gerät prüfen.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Calibration status unknown: device returned %1</source>
        <translation>Kalibrierstatus unbekannt: Gerät antwortete mit %1</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Calibration complete.</source>
        <translation>Kalibrierung abgeschlossen.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration status unknown: %1</source>
        <translation>Kalibrierstatus unbekannt: %1</translation>
    </message>
    <message>
        <location filename="../src/app/firmware/recalibration.cpp" line="+21"/>
        <source>Calibration is already running.</source>
        <translation>Die Kalibrierung läuft bereits.</translation>
    </message>
</context>
<context>
    <name>Measurements</name>
    <message>
        <location filename="../src/app/scope/measurements.cpp" line="+93"/>
        <source>Vpp</source>
        <translation>Vss</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vavg</source>
        <translation>Vavg</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vrms</source>
        <translation>Veff</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Freq</source>
        <translation>Freq.</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+22"/>
        <source>Period</source>
        <translation>Periode</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Duty</source>
        <translation>Tastv.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vmax</source>
        <translation>Vmax</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vmin</source>
        <translation>Vmin</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Peak--to-peak</source>
        <translation>Spitze-Spitze</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Average</source>
        <translation>Mittelwert</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Root-mean-square</source>
        <translation>Effektivwert</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Frequency</source>
        <translation>Frequenz</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Duty cycle</source>
        <translation>Tastverhältnis</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Maximum</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Minimum</source>
        <translation>Minimum</translation>
    </message>
</context>
<context>
    <name>QtPreferences</name>
    <message>
        <location filename="../src/host/services/qt_preferences.cpp" line="+115"/>
        <location line="+29"/>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>the settings folder is read-only</source>
        <translation>der Einstellungsordner ist schreibgeschützt</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>no permission to write %1</source>
        <translation>keine Berechtigung, %1 zu schreiben</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 could not be written</source>
        <translation>%1 konnte nicht geschrieben werden</translation>
    </message>
</context>
<context>
    <name>QtPresenter</name>
    <message>
        <location filename="../src/app/root/qt_presenter.cpp" line="+31"/>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Readings</name>
    <message>
        <location filename="../src/app/multimeter/readings.cpp" line="+26"/>
        <source>Overload</source>
        <translation>Überlast</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <location filename="../src/app/common/save_file.cpp" line="+24"/>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
</context>
<context>
    <name>SongLibrary</name>
    <message>
        <location filename="../src/app/piano/song_library.cpp" line="+90"/>
        <source>the songs folder cannot be created</source>
        <translation>der Liederordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>too many songs of that file name</source>
        <translation>zu viele Lieder mit diesem Dateinamen</translation>
    </message>
</context>
<context>
    <name>StyleKit</name>
    <message>
        <location filename="../src/app/common/ui/style_kit.cpp" line="+165"/>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>WaveformFile</name>
    <message>
        <location filename="../src/app/generator/waveform_file.cpp" line="+106"/>
        <source>Loaded 256 samples.</source>
        <translation>256 Abtastwerte geladen.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>File had %1 values; padded to 256 by holding the last value.</source>
        <translation>Die Datei enthielt %1 Werte; durch Halten des letzten Werts auf 256 aufgefüllt.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>File had %1 values; used the first 256.</source>
        <translation>Die Datei enthielt %1 Werte; die ersten 256 wurden verwendet.</translation>
    </message>
</context>
<context>
    <name>WifiPage</name>
    <message>
        <location filename="../src/app/connection/wifi_page.cpp" line="+56"/>
        <source>Unknown Network</source>
        <translation>Unbekanntes Netzwerk</translation>
    </message>
</context>
<context>
    <name>vesk::ArbitraryEditorState</name>
    <message>
        <location filename="../src/app/generator/arbitrary_editor_state.cpp" line="+75"/>
        <source>Couldn&apos;t read the slot&apos;s current contents from the device -- showing local/cached data instead.</source>
        <translation>Der aktuelle Inhalt des Speicherplatzes konnte nicht vom Gerät gelesen werden – stattdessen werden lokale/zwischengespeicherte Daten angezeigt.</translation>
    </message>
    <message>
        <location line="+201"/>
        <source>Upload failed. Check the connection and try again.</source>
        <translation>Hochladen fehlgeschlagen. Prüfen Sie die Verbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Discard changes?</source>
        <translation>Änderungen verwerfen?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This waveform hasn&apos;t been saved to the device yet.</source>
        <translation>Diese Signalform wurde noch nicht auf dem Gerät gespeichert.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Keep editing</source>
        <translation>Weiter bearbeiten</translation>
    </message>
    <message>
        <location line="+94"/>
        <source>Load waveform</source>
        <translation>Signalform laden</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>That file is too large for a waveform (over 4 MiB).</source>
        <translation>Die Datei ist für eine Signalform zu groß (über 4 MiB).</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Could not find any numeric samples in that file.</source>
        <translation>In der Datei wurden keine numerischen Abtastwerte gefunden.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Backup waveform</source>
        <translation>Signalform sichern</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Error saving CSV: %1</source>
        <translation>Fehler beim Speichern der CSV-Datei: %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
</context>
<context>
    <name>vesk::ArbitrarySignalScreen</name>
    <message>
        <location filename="../src/app/generator/ui/arbitrary_signal_screen.cpp" line="+45"/>
        <source>Set to zero</source>
        <translation>Auf null setzen</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Waveform drawing area</source>
        <translation>Zeichenfläche der Signalform</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Left and Right choose a point, Up and Down move it</source>
        <translation>Links und Rechts wählen einen Punkt, Auf und Ab verschieben ihn</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Point %1 of %2: %3</source>
        <translation>Punkt %1 von %2: %3</translation>
    </message>
    <message>
        <location line="+279"/>
        <source>Arbitrary Waveform — %1</source>
        <translation>Arbiträre Signalform — %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+142"/>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <location line="-140"/>
        <source>Free draw</source>
        <translation>Freihand zeichnen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Point edit</source>
        <translation>Punkte bearbeiten</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Load from CSV/TXT</source>
        <translation>Aus CSV/TXT laden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Backup current waveform to CSV</source>
        <translation>Aktuelle Signalform als CSV sichern</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>256 samples · 8-bit (0–255)</source>
        <translation>256 Abtastwerte · 8 Bit (0–255)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cos</source>
        <translation>Cos</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Sin</source>
        <translation>Sin</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>Fund</source>
        <translation>Grund</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fundamental</source>
        <translation>Grundschwingung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Harmonic %1</source>
        <translation>Oberschwingung %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Double-click, hold or press %1 to zero</source>
        <translation>Doppelklicken, halten oder %1 setzt auf null</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 level</source>
        <translation>%1, Pegel</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Nothing to undo</source>
        <translation>Nichts rückgängig zu machen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>selected</source>
        <translation>ausgewählt</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hide Fourier</source>
        <translation>Fourier ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fourier</source>
        <translation>Fourier</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Saving…</source>
        <translation>Speichern …</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Save to %1</source>
        <translation>In %1 speichern</translation>
    </message>
</context>
<context>
    <name>vesk::ConnectionScreen</name>
    <message>
        <location filename="../src/app/connection/ui/connection_screen.cpp" line="+80"/>
        <source>Connect to a device</source>
        <translation>Mit einem Gerät verbinden</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>Select Vesk Scope device</source>
        <translation>Vesk-Scope-Gerät auswählen</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+1"/>
        <source>Rescan</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Devices (Tap and hold for wifi settings)</source>
        <translation>Geräte (gedrückt halten für WLAN-Einstellungen)</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+94"/>
        <source>Scanning for devices...</source>
        <translation>Suche nach Geräten …</translation>
    </message>
    <message>
        <location line="-68"/>
        <source>Manual Connection</source>
        <translation>Manuelle Verbindung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Device address</source>
        <translation>Geräteadresse</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enter IP Address</source>
        <translation>IP-Adresse eingeben</translation>
    </message>
    <message>
        <location line="+20"/>
        <location line="+31"/>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>OR</source>
        <translation>ODER</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Demo Mode</source>
        <translation>Demomodus</translation>
    </message>
    <message numerus="yes">
        <location line="+73"/>
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weiteres</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>vesk::ConnectionScreenState</name>
    <message>
        <location filename="../src/app/connection/connection_screen_state.cpp" line="+71"/>
        <source>Discovery unavailable: %1</source>
        <translation>Gerätesuche nicht verfügbar: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Avahi daemon not running</source>
        <translation>Avahi-Dienst läuft nicht</translation>
    </message>
    <message>
        <location line="+97"/>
        <source>Please enter an IP address.</source>
        <translation>Bitte geben Sie eine IP-Adresse ein.</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+23"/>
        <source>Cannot connect to device (%1).</source>
        <translation>Keine Verbindung zum Gerät möglich (%1).</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Device found at %1 but returned status %2</source>
        <translation>Gerät unter %1 gefunden, es antwortete aber mit Status %2</translation>
    </message>
</context>
<context>
    <name>vesk::DcRecorder</name>
    <message>
        <location filename="../src/app/multimeter/dc_recorder.cpp" line="+76"/>
        <source>Record DC readings</source>
        <translation>Gleichspannungs-Messwerte aufzeichnen</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Cannot record to %1: %2</source>
        <translation>Aufzeichnung in %1 nicht möglich: %2</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>cannot write to the file: %1</source>
        <translation>Datei nicht beschreibbar: %1</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>the view was left</source>
        <translation>die Ansicht wurde verlassen</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>the device was disconnected</source>
        <translation>das Gerät wurde getrennt</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Recording stopped: 1 row kept in %1.</source>
        <translation>Aufzeichnung beendet: 1 Zeile in %1 gespeichert.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recording stopped: %1 rows kept in %2.</source>
        <translation>Aufzeichnung beendet: %1 Zeilen in %2 gespeichert.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Recording stopped (%1): 1 row kept in %2.</source>
        <translation>Aufzeichnung beendet (%1): 1 Zeile in %2 gespeichert.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recording stopped (%1): %2 rows kept in %3.</source>
        <translation>Aufzeichnung beendet (%1): %2 Zeilen in %3 gespeichert.</translation>
    </message>
</context>
<context>
    <name>vesk::DcViews</name>
    <message>
        <location filename="../src/app/multimeter/ui/dc_views.cpp" line="+32"/>
        <source>Recording</source>
        <translation>Aufzeichnung läuft</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>1 row</source>
        <translation>1 Zeile</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%1 rows</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>waiting for the device (%1 s)</source>
        <translation>warte auf das Gerät (%1 s)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record</source>
        <translation>Aufzeichnen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Stop recording; the rows written stay in the file</source>
        <translation>Aufzeichnung beenden; die geschriebenen Zeilen bleiben in der Datei</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Record every reading of this view to a CSV file</source>
        <translation>Jeden Messwert dieser Ansicht in eine CSV-Datei schreiben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop recording</source>
        <translation>Aufzeichnung beenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Record readings</source>
        <translation>Messwerte aufzeichnen</translation>
    </message>
</context>
<context>
    <name>vesk::DeviceEntry</name>
    <message>
        <location filename="../src/app/connection/ui/device_entry.cpp" line="+18"/>
        <source>Hold or press %1 for Wi-Fi set-up</source>
        <translation>Halten oder %1 für die WLAN-Einrichtung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wi-Fi set-up</source>
        <translation>WLAN einrichten</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>LAST USED</source>
        <translation>ZULETZT VERWENDET</translation>
    </message>
    <message>
        <location line="-39"/>
        <source>Unknown Device</source>
        <translation>Unbekanntes Gerät</translation>
    </message>
</context>
<context>
    <name>vesk::GeneratorController</name>
    <message>
        <location filename="../src/app/generator/generator_controller.cpp" line="+20"/>
        <source>The generator has arbitrary-waveform slots 0 to %1.</source>
        <translation>Der Generator hat die Speicherplätze 0 bis %1 für arbiträre Signalformen.</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>The generator takes %1 Hz to %2 Hz.</source>
        <translation>Der Generator nimmt %1 Hz bis %2 Hz an.</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The generator takes a DC level of %1 V to %2 V.</source>
        <translation>Der Generator nimmt eine Gleichspannung von %1 V bis %2 V an.</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>Waveform could not be set: %1</source>
        <translation>Die Signalform konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Frequency could not be set: %1</source>
        <translation>Die Frequenz konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>DC level could not be set: %1</source>
        <translation>Der Gleichspannungspegel konnte nicht eingestellt werden: %1</translation>
    </message>
</context>
<context>
    <name>vesk::GestureHelpDialog</name>
    <message>
        <location filename="../src/app/settings/ui/gesture_help_dialog.cpp" line="+108"/>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+11"/>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Controls</source>
        <translation>Bedienung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <location line="+61"/>
        <source>Trigger Mode (T)</source>
        <translation>Triggermodus (T)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select trigger point</source>
        <translation>Triggerpunkt wählen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tap the desired trigger point on the waveform.</source>
        <translation>Den gewünschten Triggerpunkt auf der Kurve antippen.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move trigger point</source>
        <translation>Triggerpunkt verschieben</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drag the trigger point to move horizontally.</source>
        <translation>Triggerpunkt ziehen, um ihn horizontal zu verschieben.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Offset Mode (Pos)</source>
        <translation>Offset-Modus (Pos)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drag Graph</source>
        <translation>Diagramm ziehen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move trace up/down (Offset).</source>
        <translation>Kurve nach oben/unten verschieben (Offset).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Double Tap</source>
        <translation>Doppeltippen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Reset offset to zero.</source>
        <translation>Offset auf null zurücksetzen.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Scale Mode (Scale)</source>
        <translation>Skalierungsmodus (Skala)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tap Upper/Lower Half of the Graph</source>
        <translation>Obere/untere Hälfte des Diagramms antippen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom Voltage (V/div).</source>
        <translation>Spannung zoomen (V/div).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tap Left/Right Half of the Graph</source>
        <translation>Linke/rechte Hälfte des Diagramms antippen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Zoom Time (s/div).</source>
        <translation>Zeitbasis zoomen (s/div).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reference Traces (R1, R2)</source>
        <translation>Referenzkurven (R1, R2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Right-Click the Graph</source>
        <translation>Rechtsklick auf das Diagramm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep the held trace (stopped, or after a single shot) as R1 or R2, load a reference from a CSV file (time in seconds, then volts), show, hide or clear it. References are drawn dimmed under the live traces and kept for the next start. XY and spectrum ignore references.</source>
        <translation>Die gehaltene Kurve (angehalten oder nach einer Einzelaufnahme) als R1 oder R2 behalten, eine Referenz aus einer CSV-Datei laden (Zeit in Sekunden, dann Volt), sie einblenden, ausblenden oder löschen. Referenzen werden abgedunkelt unter den laufenden Kurven gezeichnet und für den nächsten Start behalten. XY und Spektrum zeigen keine Referenzen.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Keyboard</source>
        <translation>Tastatur</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Toolbar Icons</source>
        <translation>Symbole der Bedienleiste</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hide Controls</source>
        <translation>Bedienelemente ausblenden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggles the visibility of the control bar.</source>
        <translation>Blendet die Bedienleiste ein oder aus.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger Source</source>
        <translation>Triggerquelle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Switch trigger source (CH1 / CH2). Click to toggle.</source>
        <translation>Triggerquelle umschalten (CH1 / CH2). Klicken zum Wechseln.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger Slope</source>
        <translation>Triggerflanke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle trigger edge (Rising / Falling).</source>
        <translation>Triggerflanke umschalten (steigend / fallend).</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Touch Mode</source>
        <translation>Gestenmodus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select active gesture mode: Trigger (T), Offset (Pos), or Scale.</source>
        <translation>Aktiven Gestenmodus wählen: Trigger (T), Offset (Pos) oder Skalierung.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Run / Stop</source>
        <translation>Start / Stopp</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pause or resume data acquisition. In stop mode, press and hold this button to export data as CSV.</source>
        <translation>Datenerfassung anhalten oder fortsetzen. Im angehaltenen Zustand diese Taste gedrückt halten, um die Daten als CSV zu exportieren.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Sampling Mode</source>
        <translation>Kanalauswahl</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle Channel View: Ch1 &amp; Ch2, Ch1 Only, Ch2 Only.</source>
        <translation>Kanalansicht wechseln: CH1 und CH2, nur CH1, nur CH2.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Multimeter</source>
        <translation>Multimeter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle multimeter mode/trend line acquisition mode.</source>
        <translation>Zwischen Multimeter und Verlaufsaufzeichnung umschalten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Measurements</source>
        <translation>Messungen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle cursor measurements for CH1/CH2.</source>
        <translation>Cursormessung für CH1/CH2 ein-/ausschalten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Math</source>
        <translation>Mathematik</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toggle Math trace (Diff, Multiply).</source>
        <translation>Mathematik-Kurve umschalten (Differenz, Produkt).</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Advanced Mode (XY / FFT)</source>
        <translation>Erweiterter Modus (XY / FFT)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cycle through Advanced modes: Off, XY mode (plots CH1 vs CH2), and FFT mode (frequency spectrum analysis).</source>
        <translation>Wechselt zwischen den erweiterten Modi: Aus, XY-Modus (CH1 gegen CH2) und FFT-Modus (Frequenzspektrum-Analyse).</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Signal Generator</source>
        <translation>Signalgenerator</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show/Hide Signal Generator controls.</source>
        <translation>Bedienelemente des Signalgenerators ein-/ausblenden.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No Device Information Available</source>
        <translation>Keine Geräteinformationen verfügbar</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Maker&apos;s web site</source>
        <translation>Website des Herstellers</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 by %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Device Serial Number</source>
        <translation>Seriennummer des Geräts</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Firmware Version</source>
        <translation>Firmware-Version des Geräts</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Recalibrate</source>
        <translation>Nachkalibrieren</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Privacy</source>
        <translation>Datenschutz</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
</context>
<context>
    <name>vesk::HeldFrameExports</name>
    <message>
        <location filename="../src/app/session/held_frame_exports.cpp" line="+28"/>
        <source>Save the held trace as a sigrok session</source>
        <translation>Gehaltene Kurve als sigrok-Sitzung speichern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save the held trace as WAV</source>
        <translation>Gehaltene Kurve als WAV speichern</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Save trace as sigrok session</source>
        <translation>Kurve als sigrok-Sitzung speichern</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Error saving %1: %2</source>
        <translation>Fehler beim Speichern von %1: %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the archive could not be built</source>
        <translation>das Archiv konnte nicht erstellt werden</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Save trace as WAV</source>
        <translation>Kurve als WAV speichern</translation>
    </message>
</context>
<context>
    <name>vesk::MiniScope</name>
    <message>
        <location filename="../src/app/piano/ui/piano_screen.cpp" line="+316"/>
        <source>%1 (trig CH%2)</source>
        <translation>%1 (Trigger CH%2)</translation>
    </message>
</context>
<context>
    <name>vesk::MultimeterGraphScreen</name>
    <message>
        <location filename="../src/app/multimeter/ui/multimeter_graph_screen.cpp" line="+92"/>
        <source>DC voltage trend graph</source>
        <translation>Verlaufsdiagramm der Gleichspannung</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+14"/>
        <source>DC Voltage Trend</source>
        <translation>Verlauf der Gleichspannung</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Time (s)</source>
        <translation>Zeit (s)</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+36"/>
        <source>Waiting for data...</source>
        <translation>Warte auf Daten …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paused: press run to read</source>
        <translation>Angehalten: zum Messen Start drücken</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
</context>
<context>
    <name>vesk::MultimeterScreen</name>
    <message>
        <location filename="../src/app/multimeter/ui/multimeter_screen.cpp" line="+101"/>
        <source>Multimeter readings</source>
        <translation>Multimeter-Messwerte</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Multimeter</source>
        <translation>Multimeter</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>CH%1 larger range</source>
        <translation>CH%1 größerer Messbereich</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH%1 smaller range</source>
        <translation>CH%1 kleinerer Messbereich</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>CH1 Voltage</source>
        <translation>Spannung CH1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH2 Voltage</source>
        <translation>Spannung CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ΔV (CH2-CH1)</source>
        <translation>ΔV (CH2-CH1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resistance</source>
        <translation>Widerstand</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Calibrate</source>
        <translation>Kalibrieren</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Paused: press run to read</source>
        <translation>Angehalten: zum Messen Start drücken</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No reading from the device for %1 s</source>
        <translation>Seit %1 s kein Messwert vom Gerät</translation>
    </message>
</context>
<context>
    <name>vesk::OfflineDevice</name>
    <message>
        <location filename="../src/app/device/offline_device.cpp" line="+18"/>
        <source>Opened from a session: no device connected</source>
        <translation>Aus einer Sitzung geöffnet: kein Gerät verbunden</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>session</source>
        <translation>Sitzung</translation>
    </message>
</context>
<context>
    <name>vesk::PianoKeyboard</name>
    <message>
        <location filename="../src/app/piano/ui/piano_screen.cpp" line="-219"/>
        <source>sounding</source>
        <translation>klingt</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Piano keys</source>
        <translation>Klaviertasten</translation>
    </message>
</context>
<context>
    <name>vesk::PianoScreen</name>
    <message>
        <location line="+238"/>
        <source>Import a song file</source>
        <translation>Lieddatei importieren</translation>
    </message>
    <message>
        <location line="+63"/>
        <location line="+1"/>
        <source>Piano Mode</source>
        <translation>Klaviermodus</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+144"/>
        <source>Show scope preview</source>
        <translation>Oszilloskop-Vorschau einblenden</translation>
    </message>
    <message>
        <location line="-141"/>
        <source>Import song file (.vesksong)</source>
        <translation>Lieddatei importieren (.vesksong)</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Playback speed</source>
        <translation>Wiedergabetempo</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>Imported</source>
        <translation>Importiert</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Hold or press %1 to delete the song</source>
        <translation>Halten oder %1 löscht das Lied</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Delete song</source>
        <translation>Lied löschen</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>playing</source>
        <translation>spielt</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Hide scope preview</source>
        <translation>Oszilloskop-Vorschau ausblenden</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scope preview</source>
        <translation>Oszilloskop-Vorschau</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>shown</source>
        <translation>eingeblendet</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>hidden</source>
        <translation>ausgeblendet</translation>
    </message>
</context>
<context>
    <name>vesk::PianoScreenState</name>
    <message>
        <location filename="../src/app/piano/piano_screen_state.cpp" line="+46"/>
        <source>Cannot send notes: %1.</source>
        <translation>Noten können nicht gesendet werden: %1.</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>&quot;%1&quot; cannot be played: its tempo must be above 0 bpm.</source>
        <translation>„%1“ kann nicht gespielt werden: Das Tempo muss über 0 bpm liegen.</translation>
    </message>
    <message>
        <location line="+78"/>
        <source>Import song</source>
        <translation>Lied importieren</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Could not read that song file.</source>
        <translation>Die Lieddatei konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Could not save that song: %1</source>
        <translation>Das Lied konnte nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Added &quot;%1&quot; to your songs.</source>
        <translation>„%1“ wurde zu Ihren Liedern hinzugefügt.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Delete song?</source>
        <translation>Lied löschen?</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; will be removed from this computer. You can import the file again later if you kept it.</source>
        <translation>„%1“ wird von diesem Computer entfernt. Wenn Sie die Datei aufbewahrt haben, können Sie sie später erneut importieren.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Could not delete that song.</source>
        <translation>Das Lied konnte nicht gelöscht werden.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Deleted &quot;%1&quot;.</source>
        <translation>„%1“ gelöscht.</translation>
    </message>
</context>
<context>
    <name>vesk::ReferenceTraces</name>
    <message>
        <location filename="../src/app/scope/reference_traces.cpp" line="+149"/>
        <source>Keep as reference %1</source>
        <translation>Als Referenz %1 behalten</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Load reference from file…</source>
        <translation>Referenz aus Datei laden …</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show %1</source>
        <translation>%1 einblenden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Clear %1</source>
        <translation>%1 löschen</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Kept as reference %1</source>
        <translation>Als Referenz %1 übernommen</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Load reference %1</source>
        <translation>Referenz %1 laden</translation>
    </message>
    <message>
        <location line="-147"/>
        <source>Reference %1 of the last run not restored: %2</source>
        <translation>Referenz %1 des letzten Laufs nicht wiederhergestellt: %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>%1 is larger than 4 MiB</source>
        <translation>%1 ist größer als 4 MiB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 cannot be read (%2)</source>
        <translation>%1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>%1 holds no numbers</source>
        <translation>%1 enthält keine Zahlen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the times in %1 do not increase (line %2)</source>
        <translation>die Zeiten in %1 steigen nicht an (Zeile %2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 is cut off (line %2)</source>
        <translation>%1 ist abgeschnitten (Zeile %2)</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Replace %1?</source>
        <translation>%1 ersetzen?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 already holds a reference. The held trace takes its place, also for the next start.</source>
        <translation>%1 enthält schon eine Referenz. Die gehaltene Kurve tritt an ihre Stelle, auch für den nächsten Start.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Replace</source>
        <translation>Ersetzen</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Reference %1 not loaded: %2</source>
        <translation>Referenz %1 nicht geladen: %2</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Loaded %1 as reference %2</source>
        <translation>%1 als Referenz %2 geladen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Loaded %1 as reference %2 (1 row without a time skipped)</source>
        <translation>%1 als Referenz %2 geladen (1 Zeile ohne Zeitangabe übersprungen)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Loaded %1 as reference %2 (%3 rows without a time skipped)</source>
        <translation>%1 als Referenz %2 geladen (%3 Zeilen ohne Zeitangabe übersprungen)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>no data folder</source>
        <translation>kein Datenordner</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Reference %1 is shown but not kept for the next start: %2</source>
        <translation>Referenz %1 wird angezeigt, aber nicht für den nächsten Start behalten: %2</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Reference %1 is cleared but comes back at the next start: %2</source>
        <translation>Referenz %1 ist gelöscht, kommt aber beim nächsten Start wieder: %2</translation>
    </message>
</context>
<context>
    <name>vesk::ResponsePlot</name>
    <message>
        <location filename="../src/app/response/ui/response_plot.cpp" line="+129"/>
        <source>Gain (dB)</source>
        <translation>Verstärkung (dB)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Phase (°)</source>
        <translation>Phase (°)</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Frequency (Hz)</source>
        <translation>Frequenz (Hz)</translation>
    </message>
</context>
<context>
    <name>vesk::ResponseScreen</name>
    <message>
        <location filename="../src/app/response/ui/response_screen.cpp" line="+46"/>
        <location line="+1"/>
        <source>Frequency response</source>
        <translation>Frequenzgang</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Gain and phase over frequency</source>
        <translation>Verstärkung und Phase über der Frequenz</translation>
    </message>
    <message>
        <location line="+47"/>
        <source> Hz</source>
        <translation> Hz</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Start frequency</source>
        <translation>Startfrequenz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop frequency</source>
        <translation>Stoppfrequenz</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+13"/>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Frames averaged per point</source>
        <translation>Gemittelte Frames pro Punkt</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>CH1 in, CH2 out</source>
        <translation>CH1 Eingang, CH2 Ausgang</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH2 in, CH1 out</source>
        <translation>CH2 Eingang, CH1 Ausgang</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Channel roles</source>
        <translation>Kanalrollen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+107"/>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <location line="-105"/>
        <source>Average</source>
        <translation>Mittelung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Roles</source>
        <translation>Rollen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Sweep progress</source>
        <translation>Fortschritt des Durchlaufs</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Read-outs</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cursor</source>
        <translation>Cursor</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show the previous sweep</source>
        <translation>Vorherigen Durchlauf zeigen</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Export CSV</source>
        <translation>CSV exportieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export PNG</source>
        <translation>PNG exportieren</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save the sweep as CSV (%1)</source>
        <translation>Durchlauf als CSV speichern (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save the plots as PNG (%1)</source>
        <translation>Diagramme als PNG speichern (%1)</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Start sweep</source>
        <translation>Durchlauf starten</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>No sweep yet</source>
        <translation>Noch kein Durchlauf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 points</source>
        <translation>%1 Punkte</translation>
    </message>
    <message>
        <location line="-65"/>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calibrate…</source>
        <translation>Kalibrieren…</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrate: connect both inputs to the generator</source>
        <translation>Kalibrieren: beide Eingänge an den Generator anschließen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear calibration</source>
        <translation>Kalibrierung löschen</translation>
    </message>
</context>
<context>
    <name>vesk::ResponseScreenState</name>
    <message>
        <location filename="../src/app/response/response_screen_state.cpp" line="+60"/>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 Hz</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>The sweep stopped: %1. The points measured so far are kept.</source>
        <translation>Der Durchlauf wurde abgebrochen: %1. Die bisher gemessenen Punkte bleiben erhalten.</translation>
    </message>
    <message>
        <location line="+151"/>
        <source>Putting the device&apos;s settings back…</source>
        <translation>Die Einstellungen des Geräts werden zurückgesetzt…</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Point %1 of %2</source>
        <translation>Punkt %1 von %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1, about %2 s left</source>
        <translation>%1, noch etwa %2 s</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Pass band: %1 dB</source>
        <translation>Durchlassbereich: %1 dB</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>-3 dB: not within the sweep</source>
        <translation>-3 dB: nicht im Durchlauf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>-3 dB: %1</source>
        <translation>-3 dB: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Slope: %1 dB/decade</source>
        <translation>Steigung: %1 dB/Dekade</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Peak: %1 dB at %2</source>
        <translation>Spitze: %1 dB bei %2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1, Q %2</source>
        <translation>%1, Q %2</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Phase -90°: %1</source>
        <translation>Phase −90°: %1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Phase +90°: %1</source>
        <translation>Phase +90°: %1</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>%1: %2 dB, %3°</source>
        <translation>%1: %2 dB, %3°</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Error saving %1: %2</source>
        <translation>Fehler beim Speichern von %1: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No data to save!</source>
        <translation>Keine Daten zum Speichern!</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save frequency response as CSV</source>
        <translation>Frequenzgang als CSV speichern</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Save frequency response as PNG</source>
        <translation>Frequenzgang als PNG speichern</translation>
    </message>
    <message>
        <location line="-208"/>
        <source>Calibrate: connect both inputs to the generator</source>
        <translation>Kalibrieren: beide Eingänge an den Generator anschließen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connect CH1 and CH2 both to the generator&apos;s output, nothing else. A sweep from %1 to %2 then measures how the inputs differ, and later sweeps are corrected for it.</source>
        <translation>Schließen Sie CH1 und CH2 beide an den Ausgang des Generators an, sonst nichts. Ein Durchlauf von %1 bis %2 misst dann, wie sich die Eingänge unterscheiden, und spätere Durchläufe werden darum korrigiert.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calibrate</source>
        <translation>Kalibrieren</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>The calibration sweep stopped: %1. The calibration is as it was.</source>
        <translation>Der Kalibrierdurchlauf wurde abgebrochen: %1. Die Kalibrierung bleibt, wie sie war.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration stopped. The calibration is as it was.</source>
        <translation>Kalibrierung angehalten. Die Kalibrierung bleibt, wie sie war.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Calibrated for as long as this screen is open: the device gives no serial number to keep the calibration under.</source>
        <translation>Kalibriert, solange diese Ansicht offen ist: Das Gerät nennt keine Seriennummer, unter der die Kalibrierung gespeichert werden könnte.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Calibrated, but not kept for later: %1</source>
        <translation>Kalibriert, aber nicht gespeichert: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Calibrated: later sweeps are corrected for the inputs.</source>
        <translation>Kalibriert: Spätere Durchläufe werden um die Eingänge korrigiert.</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The kept calibration cannot be removed: %1</source>
        <translation>Die gespeicherte Kalibrierung lässt sich nicht entfernen: %1</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Calibrating…</source>
        <translation>Kalibrierung läuft…</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calibrated on %1</source>
        <translation>Kalibriert am %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrated on %1, not kept</source>
        <translation>Kalibriert am %1, nicht gespeichert</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not calibrated: the kept calibration cannot be used</source>
        <translation>Nicht kalibriert: Die gespeicherte Kalibrierung ist nicht verwendbar</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Not calibrated</source>
        <translation>Nicht kalibriert</translation>
    </message>
</context>
<context>
    <name>vesk::ScaleReadout</name>
    <message>
        <location filename="../src/app/scope/ui/scale_readout.cpp" line="+26"/>
        <source>Scale</source>
        <translation>Skala</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1/div</source>
        <translation>%1/div</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH1: %1</source>
        <translation>CH1: %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>CH2: %1</source>
        <translation>CH2: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Math: %1</source>
        <translation>Math.: %1</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>clipping</source>
        <translation>übersteuert</translation>
    </message>
    <message>
        <location line="+16"/>
        <location line="+14"/>
        <location line="+34"/>
        <source>CLIPPING</source>
        <translation>ÜBERSTEUERT</translation>
    </message>
</context>
<context>
    <name>vesk::ScopeActions</name>
    <message>
        <location filename="../src/app/scope/ui/scope_actions.cpp" line="+55"/>
        <location line="+3"/>
        <source>Run / stop</source>
        <translation>Start / Stopp</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Single shot</source>
        <translation>Einzelaufnahme</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trigger mode</source>
        <translation>Triggermodus</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trigger gesture mode</source>
        <translation>Gestenmodus Trigger</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger mode (%1); trigger level %2 / %3, trigger point %4 / %5</source>
        <translation>Triggermodus (%1); Triggerpegel %2 / %3, Triggerpunkt %4 / %5</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Offset mode</source>
        <translation>Offset-Modus</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Offset gesture mode</source>
        <translation>Gestenmodus Offset</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offset mode (%1); move its trace %2 / %3</source>
        <translation>Offset-Modus (%1); seine Kurve verschieben %2 / %3</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Scale (zoom) mode</source>
        <translation>Skalierungsmodus (Zoom)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Scale gesture mode</source>
        <translation>Gestenmodus Skalierung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale mode (%1); time base %2 / %3, CH1 %4 / %5, CH2 %6 / %7</source>
        <translation>Skalierungsmodus (%1); Zeitbasis %2 / %3, CH1 %4 / %5, CH2 %6 / %7</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>More time per division</source>
        <translation>Mehr Zeit pro Teilung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Less time per division</source>
        <translation>Weniger Zeit pro Teilung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH1: fewer volts per division</source>
        <translation>CH1: weniger Volt pro Teilung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH1: more volts per division</source>
        <translation>CH1: mehr Volt pro Teilung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH2: fewer volts per division</source>
        <translation>CH2: weniger Volt pro Teilung</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH2: more volts per division</source>
        <translation>CH2: mehr Volt pro Teilung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger level up</source>
        <translation>Triggerpegel höher</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Trigger level down</source>
        <translation>Triggerpegel tiefer</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trigger point right</source>
        <translation>Triggerpunkt nach rechts</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trigger point left</source>
        <translation>Triggerpunkt nach links</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Offset mode&apos;s trace up</source>
        <translation>Kurve des Offset-Modus nach oben</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Offset mode&apos;s trace down</source>
        <translation>Kurve des Offset-Modus nach unten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 only / both channels</source>
        <translation>Nur CH1 / beide Kanäle</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH2 only / both channels</source>
        <translation>Nur CH2 / beide Kanäle</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+3"/>
        <source>Measurement cursors</source>
        <translation>Messcursor</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Measurement cursors (%1)</source>
        <translation>Messcursor (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spectrum (FFT)</source>
        <translation>Spektrum (FFT)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>XY display</source>
        <translation>XY-Darstellung</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>Signal generator</source>
        <translation>Signalgenerator</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Signal generator (%1)</source>
        <translation>Signalgenerator (%1)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Multimeter / trend</source>
        <translation>Multimeter / Verlauf</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Autoset: time base, scales and trigger</source>
        <translation>Autoset: Zeitbasis, Skalen und Trigger</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Help and device information (%1); hold or press %2 for the user manual</source>
        <translation>Hilfe und Geräteinformationen (%1); halten oder %2 für das Benutzerhandbuch</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>XY (%1) / spectrum (%2); hold or press %3 for the piano</source>
        <translation>XY (%1) / Spektrum (%2); halten oder %3 für das Klavier</translation>
    </message>
    <message>
        <location line="-56"/>
        <source>Multimeter</source>
        <translation>Multimeter</translation>
    </message>
    <message>
        <location line="-84"/>
        <source>Run / single / stop (%1); single shot (%2); when stopped, hold, right-click or press %4 to save CSV (%3)</source>
        <translation>Start / Einzelaufnahme / Stopp (%1); Einzelaufnahme (%2); im angehaltenen Zustand speichert Halten, Rechtsklick oder %4 CSV (%3)</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Multimeter / trend (%1)</source>
        <translation>Multimeter / Verlauf (%1)</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save the held trace as CSV</source>
        <translation>Gehaltene Kurve als CSV speichern</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Save the chart as PNG</source>
        <translation>Diagramm als PNG speichern</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reference traces menu</source>
        <translation>Menü der Referenzkurven</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Help and device information</source>
        <translation>Hilfe und Geräteinformationen</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Back / close</source>
        <translation>Zurück / schließen</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Show or hide buttons</source>
        <translation>Schaltflächen ein- oder ausblenden</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show / hide the controls</source>
        <translation>Bedienelemente ein-/ausblenden</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Trigger source</source>
        <translation>Triggerquelle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger source: CH1 / CH2</source>
        <translation>Triggerquelle: CH1 / CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Trigger edge</source>
        <translation>Triggerflanke</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger edge: rising / falling</source>
        <translation>Triggerflanke: steigend / fallend</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>Channels shown</source>
        <translation>Angezeigte Kanäle</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Channels shown (%1, %2)</source>
        <translation>Angezeigte Kanäle (%1, %2)</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>Math trace</source>
        <translation>Mathematik-Kurve</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <source>XY and spectrum</source>
        <translation>XY und Spektrum</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Piano</source>
        <translation>Klavier</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>User manual</source>
        <translation>Benutzerhandbuch</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>Frequency response (Bode plot)</source>
        <translation>Frequenzgang (Bode-Diagramm)</translation>
    </message>
</context>
<context>
    <name>vesk::ScopeChart</name>
    <message>
        <location filename="../src/app/scope/ui/scope_chart.cpp" line="+47"/>
        <source>Oscilloscope chart</source>
        <translation>Oszilloskop-Anzeige</translation>
    </message>
    <message>
        <location line="+359"/>
        <source>No data from the device for %1 s</source>
        <translation>Seit %1 s keine Daten vom Gerät</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No data from the device for %1 s — %2</source>
        <translation>Seit %1 s keine Daten vom Gerät — %2</translation>
    </message>
</context>
<context>
    <name>vesk::ScopeControlBar</name>
    <message>
        <location filename="../src/app/scope/ui/scope_control_bar.cpp" line="+178"/>
        <location line="+27"/>
        <source>shown</source>
        <translation>eingeblendet</translation>
    </message>
    <message>
        <location line="-27"/>
        <location line="+27"/>
        <source>hidden</source>
        <translation>ausgeblendet</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>CH1</source>
        <translation>CH1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CH2</source>
        <translation>CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>rising</source>
        <translation>steigend</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>falling</source>
        <translation>fallend</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>selected</source>
        <translation>ausgewählt</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 only</source>
        <translation>nur CH1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH2 only</source>
        <translation>nur CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 and CH2</source>
        <translation>CH1 und CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>running</source>
        <translation>läuft</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>single shot</source>
        <translation>Einzelaufnahme</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>paused</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+17"/>
        <location line="+3"/>
        <location line="+4"/>
        <location line="+6"/>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <location line="-31"/>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>trend</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>readings</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>on CH1</source>
        <translation>an CH1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>on CH2</source>
        <translation>an CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>on the math trace</source>
        <translation>an der Mathematik-Kurve</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>CH2 - CH1</source>
        <translation>CH2 - CH1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 - CH2</source>
        <translation>CH1 - CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 x CH2</source>
        <translation>CH1 x CH2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>XY</source>
        <translation>XY</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>spectrum</source>
        <translation>Spektrum</translation>
    </message>
</context>
<context>
    <name>vesk::ScopeScreen</name>
    <message>
        <location filename="../src/app/scope/ui/scope_screen.cpp" line="+239"/>
        <source>Time base: %1/div</source>
        <translation>Zeitbasis: %1/Div</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CH1: %1</source>
        <translation>CH1: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CH2: %1</source>
        <translation>CH2: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Trigger level: %1</source>
        <translation>Triggerpegel: %1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Trigger point: %1 % of the window</source>
        <translation>Triggerpunkt: %1 % des Fensters</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>CH2 offset: %1 div</source>
        <translation>CH2-Offset: %1 Div</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Math offset: %1 div</source>
        <translation>Math.-Offset: %1 Div</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH1 offset: %1 div</source>
        <translation>CH1-Offset: %1 Div</translation>
    </message>
</context>
<context>
    <name>vesk::ScopeScreenState</name>
    <message>
        <location filename="../src/app/scope/scope_panels.cpp" line="+52"/>
        <source>Disconnect from %1?</source>
        <translation>Verbindung zu %1 trennen?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Acquisition stops and the list of devices shows again.</source>
        <translation>Die Erfassung endet und die Geräteliste erscheint wieder.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+96"/>
        <source>Could not launch privacy policy</source>
        <translation>Die Datenschutzerklärung konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Could not launch user manual</source>
        <translation>Das Benutzerhandbuch konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <location filename="../src/app/scope/scope_screen_state.cpp" line="+368"/>
        <source>Error saving %1: %2</source>
        <translation>Fehler beim Speichern von %1: %2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Saved to %1</source>
        <translation>Gespeichert in %1</translation>
    </message>
    <message>
        <location filename="../src/app/scope/autoset.cpp" line="+256"/>
        <source>Autoset: no periodic signal found</source>
        <translation>Autoset: kein periodisches Signal gefunden</translation>
    </message>
    <message>
        <location line="-146"/>
        <location line="+56"/>
        <source>Autoset stopped: %1</source>
        <translation>Autoset abgebrochen: %1</translation>
    </message>
    <message>
        <location filename="../src/app/scope/scope_screen_state.cpp" line="+10"/>
        <source>Save chart as PNG</source>
        <translation>Diagramm als PNG speichern</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>No data to save!</source>
        <translation>Keine Daten zum Speichern!</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Save trend as CSV</source>
        <translation>Verlauf als CSV speichern</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Save trace as CSV</source>
        <translation>Kurve als CSV speichern</translation>
    </message>
    <message>
        <location line="-134"/>
        <source>CH1 range could not be set: %1</source>
        <translation>Der Messbereich von CH1 konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CH2 range could not be set: %1</source>
        <translation>Der Messbereich von CH2 konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location filename="../src/app/scope/scope_commands.cpp" line="+33"/>
        <source>Time base could not be set: %1</source>
        <translation>Die Zeitbasis konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location filename="../src/app/scope/scope_screen_state.cpp" line="+36"/>
        <location line="+123"/>
        <source>Channel selection could not be set: %1</source>
        <translation>Die Kanalauswahl konnte nicht eingestellt werden: %1</translation>
    </message>
    <message>
        <location line="-261"/>
        <source>Some frames from the device arrive incomplete; they are skipped.</source>
        <translation>Einige Datenrahmen vom Gerät kommen unvollständig an; sie werden übersprungen.</translation>
    </message>
</context>
<context>
    <name>vesk::SessionFile</name>
    <message>
        <location filename="../src/app/session/session_file.cpp" line="+148"/>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>not a number from %1 to %2</source>
        <translation>keine Zahl von %1 bis %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+267"/>
        <source>not a whole number from %1 to %2</source>
        <translation>keine ganze Zahl von %1 bis %2</translation>
    </message>
    <message>
        <location line="-261"/>
        <source>not true or false</source>
        <translation>weder true noch false</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>not a text of at most %1 characters</source>
        <translation>kein Text mit höchstens %1 Zeichen</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>not one of %1</source>
        <translation>nicht eines von %1</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+26"/>
        <source>not an object</source>
        <translation>kein Objekt</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>not a list</source>
        <translation>keine Liste</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>more than %1 entries</source>
        <translation>mehr als %1 Einträge</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>not %1 samples or none</source>
        <translation>nicht %1 Abtastwerte oder keine</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>neither channel has samples</source>
        <translation>kein Kanal hat Abtastwerte</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>not a pair of numbers</source>
        <translation>kein Zahlenpaar</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>its time is not after the one before</source>
        <translation>seine Zeit liegt nicht nach der vorigen</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>not %1 entries</source>
        <translation>nicht %1 Einträge</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>not null or %1 samples</source>
        <translation>nicht null oder %1 Abtastwerte</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>not a whole number from 0 to 255</source>
        <translation>keine ganze Zahl von 0 bis 255</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>not above startHz</source>
        <translation>nicht über startHz</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>not above the point before</source>
        <translation>nicht über dem Punkt davor</translation>
    </message>
    <message>
        <location line="-30"/>
        <source>not a flag</source>
        <translation>keine Markierung</translation>
    </message>
    <message>
        <location line="-33"/>
        <location line="+74"/>
        <source>not 2 entries</source>
        <translation>nicht 2 Einträge</translation>
    </message>
    <message>
        <location line="-63"/>
        <source>neither channel has points</source>
        <translation>kein Kanal hat Punkte</translation>
    </message>
    <message>
        <location line="+185"/>
        <source>not a date and time</source>
        <translation>kein Datum mit Uhrzeit</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>the file is larger than %1 MB</source>
        <translation>die Datei ist größer als %1 MB</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>the file is damaged (%1) at byte %2</source>
        <translation>die Datei ist beschädigt (%1) bei Byte %2</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>not a session file</source>
        <translation>keine Sitzungsdatei</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>the session&apos;s version cannot be read</source>
        <translation>die Version der Sitzung ist nicht lesbar</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>the session has version %1.%2; this program opens version %3.x</source>
        <translation>die Sitzung hat Version %1.%2; dieses Programm öffnet Version %3.x</translation>
    </message>
</context>
<context>
    <name>vesk::SessionKeeper</name>
    <message>
        <location filename="../src/app/session/session_keeper.cpp" line="+40"/>
        <source>Save session…</source>
        <translation>Sitzung speichern…</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Open session…</source>
        <translation>Sitzung öffnen…</translation>
    </message>
    <message>
        <location line="+185"/>
        <source>Send the session&apos;s settings?</source>
        <translation>Einstellungen der Sitzung senden?</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The device keeps its own time base, gains, channels and generator settings unless the session&apos;s are sent to it.</source>
        <translation>Das Gerät behält seine eigene Zeitbasis, Verstärkungen, Kanäle und Generatoreinstellungen, wenn ihm nicht die der Sitzung gesendet werden.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Keep the device&apos;s</source>
        <translation>Die des Geräts behalten</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Write the arbitrary slots?</source>
        <translation>Arbiträr-Speicherplätze schreiben?</translation>
    </message>
    <message numerus="yes">
        <location line="+1"/>
        <source>The session holds %n arbitrary waveform(s); writing them replaces what the device&apos;s slots hold.</source>
        <translation>
            <numerusform>Die Sitzung enthält %n Arbiträr-Signalform; sie zu schreiben ersetzt den Inhalt der Speicherplätze des Geräts.</numerusform>
            <numerusform>Die Sitzung enthält %n Arbiträr-Signalformen; sie zu schreiben ersetzt den Inhalt der Speicherplätze des Geräts.</numerusform>
        </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Leave the slots</source>
        <translation>Speicherplätze lassen</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Arbitrary slot %1 could not be written: %2</source>
        <translation>Arbiträr-Speicherplatz %1 konnte nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The session&apos;s arbitrary slots are written.</source>
        <translation>Die Arbiträr-Speicherplätze der Sitzung sind geschrieben.</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Save session</source>
        <translation>Sitzung speichern</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>the file is larger than %1 MB</source>
        <translation>die Datei ist größer als %1 MB</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Open session</source>
        <translation>Sitzung öffnen</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Session %1 not opened: %2</source>
        <translation>Sitzung %1 nicht geöffnet: %2</translation>
    </message>
    <message>
        <location line="-303"/>
        <source>Keep the held trace in the session</source>
        <translation>Gehaltene Kurve in der Sitzung behalten</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Earlier kept trace</source>
        <translation>Frühere behaltene Kurve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Later kept trace</source>
        <translation>Spätere behaltene Kurve</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Remove the trace shown from the session</source>
        <translation>Gezeigte Kurve aus der Sitzung entfernen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Session note…</source>
        <translation>Notiz zur Sitzung…</translation>
    </message>
    <message>
        <location line="+76"/>
        <location line="+87"/>
        <source>Note: %1</source>
        <translation>Notiz: %1</translation>
    </message>
    <message>
        <location line="-62"/>
        <source>Stop the scope or take a single shot to keep a trace</source>
        <translation>Zum Behalten einer Kurve das Oszilloskop anhalten oder eine Einzelaufnahme machen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Kept as trace %1 of %2</source>
        <translation>Als Kurve %1 von %2 behalten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Already kept as trace %1 of %2</source>
        <translation>Schon als Kurve %1 von %2 behalten</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The session keeps at most %1 traces: remove one to keep another</source>
        <translation>Die Sitzung behält höchstens %1 Kurven: eine entfernen, um eine andere zu behalten</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Kept trace %1 of %2</source>
        <translation>Behaltene Kurve %1 von %2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The held trace again, not kept in the session</source>
        <translation>Wieder die gehaltene Kurve, nicht in der Sitzung behalten</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No traces kept in the session yet</source>
        <translation>Noch keine Kurven in der Sitzung behalten</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kept trace 1 of %1 is the earliest</source>
        <translation>Behaltene Kurve 1 von %1 ist die früheste</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Kept trace %1 of %1 is the latest</source>
        <translation>Behaltene Kurve %1 von %1 ist die späteste</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The trace on the screen is newer than the kept ones</source>
        <translation>Die gezeigte Kurve ist neuer als die behaltenen</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The trace on the screen is not kept in the session</source>
        <translation>Die gezeigte Kurve ist nicht in der Sitzung behalten</translation>
    </message>
    <message numerus="yes">
        <location line="+4"/>
        <source>Kept trace %1 removed from the session; %n kept</source>
        <translation>
            <numerusform>Behaltene Kurve %1 aus der Sitzung entfernt; noch %n behalten</numerusform>
            <numerusform>Behaltene Kurve %1 aus der Sitzung entfernt; noch %n behalten</numerusform>
        </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Session note</source>
        <translation>Notiz zur Sitzung</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>What is measured, in a line saved with the session (at most %1 characters).</source>
        <translation>Was gemessen wird, in einer Zeile, die mit der Sitzung gespeichert wird (höchstens %1 Zeichen).</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The session has no note</source>
        <translation>Die Sitzung hat keine Notiz</translation>
    </message>
</context>
<context>
    <name>vesk::SettingsDialog</name>
    <message>
        <location filename="../src/app/settings/ui/settings_dialog.cpp" line="+80"/>
        <location line="+3"/>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Restore Defaults</source>
        <translation>Standardwerte wiederherstellen</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location filename="../src/app/settings/theme_manager.h" line="+60"/>
        <source>CH1 Color</source>
        <translation>Farbe CH1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>CH2 Color</source>
        <translation>Farbe CH2</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Math Trace Color</source>
        <translation>Farbe der Mathematik-Kurve</translation>
    </message>
    <message>
        <location line="-80"/>
        <source>Trigger</source>
        <translation>Trigger</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trigger Color</source>
        <translation>Triggerfarbe</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Border</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Border Color</source>
        <translation>Rahmenfarbe</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Grid</source>
        <translation>Raster</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Grid Color</source>
        <translation>Rasterfarbe</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Background</source>
        <translation>Hintergrund</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Background Color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Digital Phosphor</source>
        <translation>Digitaler Nachleuchteffekt</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Beep Threshold</source>
        <translation>Piepschwelle</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Beep Pitch</source>
        <translation>Tonhöhe des Pieptons</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Beep Volume</source>
        <translation>Lautstärke des Pieptons</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Haptic Feedback</source>
        <translation>Haptische Rückmeldung</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Trace Thickness</source>
        <translation>Kurvenstärke</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cursor Thickness</source>
        <translation>Cursorstärke</translation>
    </message>
    <message>
        <location line="-44"/>
        <source>Continuity Beep (&lt; %1 Ω)</source>
        <translation>Durchgangsprüfung mit Piepton (&lt; %1 Ω)</translation>
    </message>
    <message>
        <location filename="../src/app/settings/ui/settings_dialog.cpp" line="+179"/>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>vesk::SignalGeneratorPanel</name>
    <message>
        <location filename="../src/app/generator/ui/signal_generator_panel.cpp" line="+32"/>
        <source>Sine</source>
        <translation>Sinus</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Triangle</source>
        <translation>Dreieck</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Square</source>
        <translation>Rechteck</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DC</source>
        <translation>DC</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Waveform</source>
        <translation>Signalform</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Arbitrary waveforms: click to play a slot; hold or press %1 to edit it</source>
        <translation>Arbiträre Signalformen: Klicken spielt einen Speicherplatz ab, Halten oder %1 bearbeitet ihn</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Edit slot</source>
        <translation>Speicherplatz bearbeiten</translation>
    </message>
    <message>
        <location line="+78"/>
        <source>Lower %1</source>
        <translation>%1 verringern</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Raise %1</source>
        <translation>%1 erhöhen</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 step</source>
        <translation>Schrittweite %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 slider</source>
        <translation>Schieberegler %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Frequency:</source>
        <translation>Frequenz:</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>DC Voltage:</source>
        <translation>Gleichspannung:</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>Arbitrary waveform %1</source>
        <translation>Arbiträre Signalform %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Arbitrary waveform</source>
        <translation>Arbiträre Signalform</translation>
    </message>
</context>
<context>
    <name>vesk::SweepController</name>
    <message>
        <location filename="../src/app/response/sweep_controller.cpp" line="+79"/>
        <source>A sweep is running already.</source>
        <translation>Ein Durchlauf läuft bereits.</translation>
    </message>
</context>
<context>
    <name>vesk::SweepSettings</name>
    <message>
        <location filename="../src/app/response/sweep_plan.cpp" line="+16"/>
        <source>The generator takes %1 Hz to %2 Hz.</source>
        <translation>Der Generator nimmt %1 Hz bis %2 Hz an.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The start frequency must be below the stop frequency.</source>
        <translation>Die Startfrequenz muss unter der Stoppfrequenz liegen.</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A sweep has %1 to %2 points.</source>
        <translation>Ein Durchlauf hat %1 bis %2 Punkte.</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A point averages 1 to %1 frames.</source>
        <translation>Ein Punkt mittelt 1 bis %1 Frames.</translation>
    </message>
</context>
<context>
    <name>vesk::ThroughCalibration</name>
    <message>
        <location filename="../src/app/response/through_calibration_file.cpp" line="+98"/>
        <source>The calibration kept for this device cannot be used: %1. Sweeps are not corrected.</source>
        <translation>Die für dieses Gerät gespeicherte Kalibrierung ist nicht verwendbar: %1. Die Durchläufe werden nicht korrigiert.</translation>
    </message>
    <message>
        <location filename="../src/app/response/through_calibration.cpp" line="+32"/>
        <source>The inputs do not read the same signal: connect both to the generator and calibrate again.</source>
        <translation>Die Eingänge messen nicht dasselbe Signal: Schließen Sie beide an den Generator an und kalibrieren Sie erneut.</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Only %1 of the points were measured cleanly; a calibration needs %2. Check that both inputs are connected to the generator.</source>
        <translation>Nur %1 der Punkte wurden sauber gemessen; eine Kalibrierung braucht %2. Prüfen Sie, ob beide Eingänge am Generator angeschlossen sind.</translation>
    </message>
    <message>
        <location filename="../src/app/response/through_calibration_file.cpp" line="-73"/>
        <source>its %1 is missing or out of range</source>
        <translation>ihr Feld %1 fehlt oder liegt außerhalb des Bereichs</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>it is larger than 64 KiB</source>
        <translation>sie ist größer als 64 KiB</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>it is not a calibration file</source>
        <translation>sie ist keine Kalibrierdatei</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it is of another version of the program</source>
        <translation>sie stammt von einer anderen Version des Programms</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>it belongs to another device</source>
        <translation>sie gehört zu einem anderen Gerät</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>it cannot be read (%1)</source>
        <translation>sie lässt sich nicht lesen (%1)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>there is no data folder to keep it in</source>
        <translation>es gibt keinen Datenordner, um sie zu speichern</translation>
    </message>
</context>
<context>
    <name>vesk::ToneLink</name>
    <message>
        <location filename="../src/app/device/tone_link.cpp" line="+55"/>
        <source>&quot;%1&quot; could not be looked up (%2)</source>
        <translation>„%1“ konnte nicht aufgelöst werden (%2)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>&quot;%1&quot; was not found</source>
        <translation>„%1“ wurde nicht gefunden</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>no network socket (%1)</source>
        <translation>kein Netzwerk-Socket (%1)</translation>
    </message>
</context>
<context>
    <name>vesk::TrendView</name>
    <message>
        <location filename="../src/app/multimeter/ui/trend_view.cpp" line="+25"/>
        <source>The trend graph cannot be shown: its part of the program (%1) is missing or damaged. Reinstalling the program brings it back.</source>
        <translation>Das Verlaufsdiagramm kann nicht angezeigt werden: Sein Programmteil (%1) fehlt oder ist beschädigt. Eine Neuinstallation des Programms stellt ihn wieder her.</translation>
    </message>
</context>
<context>
    <name>vesk::VelkScopeApp</name>
    <message>
        <location filename="../src/app/root/velk_scope_app.cpp" line="+100"/>
        <source>Settings are not kept for the next start: %1</source>
        <translation>Einstellungen werden nicht für den nächsten Start behalten: %1</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>Session %1 not opened: %2</source>
        <translation>Sitzung %1 nicht geöffnet: %2</translation>
    </message>
</context>
<context>
    <name>vesk::WifiSetupDialog</name>
    <message>
        <location filename="../src/app/connection/ui/wifi_setup_dialog.cpp" line="+82"/>
        <source>Wi-Fi Setup</source>
        <translation>WLAN-Einrichtung</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>Debug Fallbacks for Review/Testing:</source>
        <translation>Debug-Ausweichseiten zum Prüfen/Testen:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load Wi-Fi Setup UI (Case 1)</source>
        <translation>WLAN-Einrichtung laden (Fall 1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load Status UI (Case 2)</source>
        <translation>Statusansicht laden (Fall 2)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load Not Connected UI (Case 3)</source>
        <translation>Ansicht „Nicht verbunden“ laden (Fall 3)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>vesk_scope Wi-Fi Setup</source>
        <translation>vesk_scope WLAN-Einrichtung</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Wi-Fi Network (SSID)</source>
        <translation>WLAN-Netzwerk (SSID)</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+1"/>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+57"/>
        <source>Save and Reboot</source>
        <translation>Speichern und neu starten</translation>
    </message>
    <message>
        <location line="-53"/>
        <location line="+35"/>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <location line="-28"/>
        <location line="+47"/>
        <location line="+1"/>
        <source>Forget Wi-Fi &amp; Reset</source>
        <translation>WLAN vergessen und zurücksetzen</translation>
    </message>
    <message>
        <location line="-39"/>
        <source>Wifi Client Mode Status: Connected</source>
        <translation>Status im WLAN-Client-Modus: Verbunden</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Status: Not Connected</source>
        <translation>Status: Nicht verbunden</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The board is still attempting to connect. Check your router and try refreshing this page.</source>
        <translation>Die Platine versucht noch, sich zu verbinden. Prüfen Sie Ihren Router und laden Sie diese Seite neu.</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>An error occurred.</source>
        <translation>Ein Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Network: %1</source>
        <translation>Netzwerk: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Wi-Fi IP Address: %1</source>
        <translation>WLAN-IP-Adresse des Geräts: %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trying to reach: %1</source>
        <translation>Verbindungsversuch mit: %1</translation>
    </message>
</context>
<context>
    <name>vesk::WifiSetupDialogState</name>
    <message>
        <location filename="../src/app/connection/wifi_setup_dialog_state.cpp" line="+38"/>
        <source>Cannot connect to device page at %1.</source>
        <translation>Keine Verbindung zur Geräteseite unter %1 möglich.</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>SSID cannot be empty.</source>
        <translation>Die SSID darf nicht leer sein.</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Credentials saved. Device is rebooting...</source>
        <translation>Zugangsdaten gespeichert. Das Gerät startet neu …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to submit Wi-Fi settings: %1</source>
        <translation>WLAN-Einstellungen konnten nicht gesendet werden: %1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Wi-Fi network forgotten. Device is resetting...</source>
        <translation>WLAN-Netzwerk vergessen. Das Gerät wird zurückgesetzt …</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to reset Wi-Fi: %1</source>
        <translation>WLAN konnte nicht zurückgesetzt werden: %1</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Server returned code: %1</source>
        <translation>Server antwortete mit Code %1</translation>
    </message>
</context>
<context>
    <name>vesk::ZoomOverlay</name>
    <message>
        <location filename="../src/app/scope/ui/scale_readout.cpp" line="+36"/>
        <location line="+12"/>
        <source>ZOOM OUT</source>
        <translation>VERKLEINERN</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>ZOOM OUT (dB)</source>
        <translation>VERKLEINERN (dB)</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+4"/>
        <source>ZOOM IN</source>
        <translation>VERGRÖSSERN</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>ZOOM IN (dB)</source>
        <translation>VERGRÖSSERN (dB)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>ZOOM OUT (Hz)</source>
        <translation>VERKLEINERN (Hz)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>ZOOM IN (Hz)</source>
        <translation>VERGRÖSSERN (Hz)</translation>
    </message>
</context>
</TS>
