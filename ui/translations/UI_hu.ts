<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu_HU">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Csatlakoztassa a töltőkábelt</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kártya engedélyezve</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Dugja be a töltőkábelt</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Érintse a kártyáját
vagy használja az
Ampello alkalmazást</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Érintse a kártyáját
az olvasóhoz</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Kérjük, várjon </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>RFID-engedélyezés ellenőrzése</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Az RFID-kártya nem jogosult
a töltés leállítására</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>A töltés sikertelen</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Érvénytelen RFID-kártya</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Töltés előkészítése</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Kérjük, várjon</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Teljesítmény</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energia</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Időtartam</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>A töltés befejeződött </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>vagy szünetel</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Időtartam:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energia:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>A töltés befejeződött</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Az állomás foglalt</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>A foglalásból hátralévő idő</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>A késleltetett töltés aktív</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Hátralévő idő</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Az eco töltés aktív</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Időszak</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>A töltés nem lehetséges
a korlátozott ellátás miatt</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Érintse oda a mesterkártyát
kártya hozzáadásához</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Töltse le az Ampello alkalmazást
és párosítsa az eszközzel</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Csatlakoztassa a töltőkábelt
a töltés indításához</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Érintse oda az RFID-kártyát,
hogy új mesterkártyaként
beállítsa</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>A felhasználói kártya hozzáadva
a helyi listához</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>A felhasználói kártya törölve
a helyi listából</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Érintse oda a felhasználói kártyát, vagy
állítsa be az Ampellót
okostelefonjáról</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Érintse oda a felhasználói kártyát</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inicializálás</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Gyári visszaállítás folyamatban</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Várakozás a kapcsolatra</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Az állomás nem elérhető</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Ellenőrizze a töltőkábelt</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Üzemen kívül</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Kérjük, forduljon az ügyfélszolgálathoz</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Firmware frissítése</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Frissítés közben
ne indítson töltést</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>A firmware frissítése
befejeződött</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>A firmware frissítése
sikertelen</translation>
    </message>
    <message>
        <source>h</source>
        <translation>ó</translation>
    </message>
    <message>
        <source>min</source>
        <translation>p</translation>
    </message>
</context>
</TS>
