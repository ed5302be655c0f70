<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Kytke latauskaapeli</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kortti hyväksytty</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Kytke latauskaapeli</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Näytä korttia
tai käytä
Ampello-sovellusta</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Näytä korttia
lukijalle</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Odota </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Tarkistetaan RFID-valtuutusta</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID-kortilla ei ole oikeutta
lopettaa latausta</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Lataus epäonnistui</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Virheellinen RFID-kortti</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Valmistellaan latausta</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Odota</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Teho</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energia</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Kesto</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Lataus on päättynyt </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>tai keskeytetty</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Kesto:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energia:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Lataus on päättynyt</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Asema on varattu</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Varausta jäljellä</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Viivästetty lataus on käytössä</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Aikaa jäljellä</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eco-lataus on käytössä</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Ajanjakso</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Lataus ei ole mahdollista
rajoitetun syötön vuoksi</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Näytä pääkorttia
lisätäksesi kortin</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Lataa Ampello-sovellus
ja yhdistä se laitteeseen</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Kytke latauskaapeli
aloittaaksesi latauksen</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Näytä RFID-korttia
asettaaksesi sen uudeksi
pääkortiksi</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Käyttäjäkortti on lisätty
paikalliseen luetteloon</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Käyttäjäkortti on poistettu
paikallisesta luettelosta</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Näytä käyttäjäkorttia tai
määritä Ampello
älypuhelimella</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Näytä käyttäjäkorttia</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Alustetaan</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Tehdasasetusten palautus käynnissä</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Odotetaan yhteyttä</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Asema ei ole käytettävissä</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Tarkista latauskaapeli</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Epäkunnossa</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Ota yhteyttä asiakastukeen</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Päivitetään laiteohjelmistoa</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Älä aloita latausta
päivityksen aikana</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Laiteohjelmiston päivitys
on valmis</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Laiteohjelmiston päivitys
epäonnistui</translation>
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
