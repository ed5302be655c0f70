<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sk_SK">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Pripojte nabíjací kábel</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Karta autorizovaná</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Zapojte nabíjací kábel</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Priložte kartu
alebo použite
aplikáciu Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Priložte kartu
k čítačke</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Čakajte, prosím </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Overovanie RFID autorizácie</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID karta nemá oprávnenie
ukončiť nabíjanie</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Nabíjanie zlyhalo</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Neplatná RFID karta</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Príprava nabíjania</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Čakajte, prosím</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Výkon</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energia</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Trvanie</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Nabíjanie je dokončené </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>alebo pozastavené</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Trvanie:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energia:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Nabíjanie je dokončené</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stanica je rezervovaná</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Zostávajúci čas rezervácie</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Odložené nabíjanie je aktívne</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Zostávajúci čas</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eko nabíjanie je aktívne</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Časové obdobie</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Nabíjanie nie je možné pre
obmedzené napájanie</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Priložte hlavnú kartu
na pridanie karty</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Stiahnite si aplikáciu Ampello
a spárujte ju so zariadením</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Pripojte nabíjací kábel
na spustenie nabíjania</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Priložte RFID kartu
na jej nastavenie ako novej
hlavnej karty</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Používateľská karta bola pridaná
do miestneho zoznamu</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Používateľská karta bola odstránená
z miestneho zoznamu</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Priložte používateľskú kartu alebo
nakonfigurujte Ampello
v smartfóne</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Priložte používateľskú kartu</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inicializácia</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Prebieha obnovenie výrobných nastavení</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Čaká sa na pripojenie</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stanica nie je k dispozícii</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Skontrolujte nabíjací kábel</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Mimo prevádzky</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Kontaktujte zákaznícku podporu</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Aktualizácia firmvéru</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Počas aktualizácie
nespúšťajte nabíjanie</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Aktualizácia firmvéru
je dokončená</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Aktualizácia firmvéru
zlyhala</translation>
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
