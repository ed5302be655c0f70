<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Tilslut ladekablet</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kort godkendt</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Sæt ladekablet i</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Hold dit kort op
eller brug
Ampello-appen</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Hold dit kort
op mod læseren</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Vent venligst </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Kontrollerer RFID-godkendelse</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-kortet må ikke
stoppe opladningen</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Opladning mislykkedes</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Ugyldigt RFID-kort</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Forbereder opladning</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Vent venligst</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Effekt</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energi</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Varighed</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Opladningen er afsluttet </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>eller sat på pause</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Varighed:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energi:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Opladningen er afsluttet</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stationen er reserveret</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Resterende tid af reservationen</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Forsinket opladning er aktiv</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Resterende tid</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Øko-opladning er aktiv</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Tidsrum</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Opladning er ikke mulig
på grund af begrænset forsyning</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Hold dit masterkort op
for at tilføje et kort</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Download Ampello-appen
og par den med enheden</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Tilslut ladekablet
for at starte opladningen</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Hold dit RFID-kort op
for at gøre det til nyt
masterkort</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Brugerkortet er tilføjet
til den lokale liste</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Brugerkortet er slettet
fra den lokale liste</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Hold et brugerkort op eller
konfigurer Ampello
fra din smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Hold et brugerkort op</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialiserer</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Fabriksnulstilling i gang</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Venter på forbindelse</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stationen er ikke tilgængelig</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Kontrollér ladekablet</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Ude af drift</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Kontakt venligst kundeservice</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Opdaterer firmware</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Start ikke opladning
under opdateringen</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Firmwareopdateringen
er fuldført</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Firmwareopdateringen
mislykkedes</translation>
    </message>
    <message>
        <source>h</source>
        <translation>t</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
</context>
</TS>
