<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Koble til ladekabelen</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kort godkjent</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Sett inn ladekabelen</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Hold kortet ditt
mot leseren
eller bruk
Ampello-appen</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Hold kortet ditt
mot leseren</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Vennligst vent </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Kontrollerer RFID-godkjenning</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-kortet har ikke tillatelse
til å stoppe ladingen</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Lading mislyktes</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Ugyldig RFID-kort</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Forbereder lading</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Vennligst vent</translation>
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
        <translation>Varighet</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Ladingen er fullført </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>eller satt på pause</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Varighet:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energi:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Ladingen er fullført</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stasjonen er reservert</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Gjenstående tid av reservasjonen</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Forsinket lading er aktiv</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Gjenstående tid</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Øko-lading er aktiv</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Tidsrom</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Lading er ikke mulig
på grunn av begrenset forsyning</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Hold masterkortet ditt mot leseren
for å legge til et kort</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Last ned Ampello-appen
og par den med enheten</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Koble til ladekabelen
for å starte ladingen</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Hold RFID-kortet ditt mot leseren
for å angi det som nytt
masterkort</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Brukerkortet er lagt til
i den lokale listen</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Brukerkortet er slettet
fra den lokale listen</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Hold et brukerkort mot leseren eller
konfigurer Ampello
fra smarttelefonen</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Hold et brukerkort mot leseren</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialiserer</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Tilbakestilling til fabrikkinnstillinger pågår</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Venter på tilkobling</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stasjonen er ikke tilgjengelig</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Kontroller ladekabelen</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Ute av drift</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Vennligst kontakt kundeservice</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Oppdaterer fastvare</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Ikke start lading
mens oppdateringen pågår</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Fastvareoppdateringen
er fullført</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Fastvareoppdateringen
mislyktes</translation>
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
