<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Anslut laddkabeln</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kortet är godkänt</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Koppla in laddkabeln</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Håll upp ditt kort
eller använd
Ampello-appen</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Håll ditt kort
mot läsaren</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Vänta </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Kontrollerar RFID-behörighet</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-kortet har inte behörighet
att stoppa laddningen</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Laddningen misslyckades</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Ogiltigt RFID-kort</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Förbereder laddning</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Vänta</translation>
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
        <translation>Tid</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Laddningen är klar </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>eller pausad</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Tid:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energi:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Laddningen är klar</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stationen är reserverad</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Återstående tid av reservationen</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Fördröjd laddning är aktiv</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Återstående tid</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eco-laddning är aktiv</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Tidsperiod</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Laddning är inte möjlig
på grund av begränsad matning</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Håll upp ditt masterkort
för att lägga till ett kort</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Ladda ner Ampello-appen
och para ihop den med enheten</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Anslut laddkabeln
för att starta laddningen</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Håll upp ditt RFID-kort
för att ange det som nytt
masterkort</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Användarkortet har lagts till
i den lokala listan</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Användarkortet har tagits bort
från den lokala listan</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Håll upp ett användarkort eller
konfigurera Ampello
från din smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Håll upp ett användarkort</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initierar</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Fabriksåterställning pågår</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Väntar på anslutning</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stationen är inte tillgänglig</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Kontrollera laddkabeln</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Ur funktion</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Kontakta kundtjänst</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Uppdaterar firmware</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Starta inte laddning
under uppdateringen</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Firmwareuppdateringen
är klar</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Firmwareuppdateringen
misslyckades</translation>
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
