<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Sluit de laadkabel aan</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Pas geautoriseerd</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Steek de laadkabel in</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Houd uw pas
voor de lezer
of gebruik de
Ampello-app</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Houd uw pas
voor de lezer</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Even geduld </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>RFID-autorisatie wordt gecontroleerd</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-pas niet gemachtigd
om het laden te stoppen</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Laden mislukt</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Ongeldige RFID-pas</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Laden wordt voorbereid</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Even geduld</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Vermogen</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Het laden is voltooid </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>of onderbroken</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duur:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energie:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Het laden is voltooid</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Het station is gereserveerd</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Resterende tijd van de reservering</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Uitgesteld laden is actief</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Resterende tijd</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eco-laden is actief</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Tijdvak</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Laden is niet mogelijk door
beperkte voeding</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Houd uw masterpas voor de lezer
om een pas toe te voegen</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Download de Ampello-app
en koppel deze aan het apparaat</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Sluit de laadkabel aan
om het laden te starten</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Houd uw RFID-pas voor de lezer
om deze in te stellen als nieuwe
masterpas</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Gebruikerspas is toegevoegd
aan de lokale lijst</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Gebruikerspas is verwijderd
uit de lokale lijst</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Houd een gebruikerspas voor de lezer of
configureer Ampello
via uw smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Houd een gebruikerspas voor de lezer</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialiseren</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Fabrieksreset wordt uitgevoerd</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Wachten op verbinding</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Het station is niet beschikbaar</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Controleer de laadkabel</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Buiten gebruik</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Neem contact op met de klantenservice</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Firmware wordt bijgewerkt</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Start geen laadsessie
tijdens het bijwerken</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Firmware-update is
voltooid</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Firmware-update is
mislukt</translation>
    </message>
    <message>
        <source>h</source>
        <translation>u</translation>
    </message>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
</context>
</TS>
