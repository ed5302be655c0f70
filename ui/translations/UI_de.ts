<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Ladekabel anschließen</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Karte autorisiert</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Ladekabel einstecken</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Karte vorhalten
oder
Ampello-App nutzen</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Karte an das
Lesegerät halten</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Bitte warten </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>RFID-Autorisierung wird geprüft</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-Karte nicht berechtigt,
den Ladevorgang zu beenden</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Laden fehlgeschlagen</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Ungültige RFID-Karte</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Laden wird vorbereitet</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Bitte warten</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Leistung</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Laden ist beendet </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>oder unterbrochen</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energie:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Laden ist beendet</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Station ist reserviert</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Verbleibende Zeit der Reservierung</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Verzögertes Laden ist aktiv</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Verbleibende Zeit</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eco-Laden ist aktiv</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Zeitraum</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Laden wegen begrenzter
Versorgung nicht möglich</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Masterkarte vorhalten,
um eine Karte hinzuzufügen</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Ampello-App herunterladen
und mit dem Gerät koppeln</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Ladekabel anschließen,
um das Laden zu starten</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>RFID-Karte vorhalten,
um sie als neue
Masterkarte festzulegen</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Benutzerkarte wurde zur
lokalen Liste hinzugefügt</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Benutzerkarte wurde aus der
lokalen Liste gelöscht</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Benutzerkarte vorhalten oder
Ampello auf dem
Smartphone einrichten</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Benutzerkarte vorhalten</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialisierung</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Werksreset läuft</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Warten auf Verbindung</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Station ist nicht verfügbar</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Ladekabel prüfen</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Außer Betrieb</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Bitte den Kundendienst kontaktieren</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Firmware wird aktualisiert</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Bitte während der Aktualisierung
keinen Ladevorgang starten</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Firmware-Aktualisierung
abgeschlossen</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Firmware-Aktualisierung
fehlgeschlagen</translation>
    </message>
    <message>
        <source>h</source>
        <translation>h</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
</context>
</TS>
