<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Připojte nabíjecí kabel</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Karta autorizována</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Zapojte nabíjecí kabel</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Přiložte kartu
nebo použijte
aplikaci Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Přiložte kartu
ke čtečce</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Čekejte prosím </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Ověřování RFID autorizace</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID karta nemá oprávnění
ukončit nabíjení</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Nabíjení selhalo</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Neplatná RFID karta</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Příprava nabíjení</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Čekejte prosím</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Výkon</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Doba</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Nabíjení je dokončeno </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>nebo pozastaveno</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Doba:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energie:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Nabíjení je dokončeno</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stanice je rezervována</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Zbývající doba rezervace</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Odložené nabíjení je aktivní</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Zbývající čas</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eko nabíjení je aktivní</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Časové období</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Nabíjení není možné kvůli
omezenému napájení</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Přiložte hlavní kartu
pro přidání karty</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Stáhněte aplikaci Ampello
a spárujte ji se zařízením</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Připojte nabíjecí kabel
pro zahájení nabíjení</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Přiložte RFID kartu
pro nastavení jako nové
hlavní karty</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Uživatelská karta byla přidána
do místního seznamu</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Uživatelská karta byla odstraněna
z místního seznamu</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Přiložte uživatelskou kartu nebo
nakonfigurujte Ampello
ve smartphonu</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Přiložte uživatelskou kartu</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inicializace</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Probíhá obnovení továrního nastavení</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Čekání na připojení</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stanice není k dispozici</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Zkontrolujte nabíjecí kabel</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Mimo provoz</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Kontaktujte zákaznickou podporu</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Aktualizace firmwaru</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Během aktualizace
nezahajujte nabíjení</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Aktualizace firmwaru
je dokončena</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Aktualizace firmwaru
selhala</translation>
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
