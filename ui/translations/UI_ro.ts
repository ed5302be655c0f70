<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ro_RO">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Conectați cablul de încărcare</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Card autorizat</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Introduceți cablul de încărcare</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Apropiați cardul
sau folosiți
aplicația Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Apropiați cardul
de cititor</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Vă rugăm așteptați </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Se verifică autorizarea RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Cardul RFID nu este autorizat
să oprească încărcarea</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Încărcarea a eșuat</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Card RFID nevalid</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Se pregătește încărcarea</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Vă rugăm așteptați</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Putere</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energie</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durată</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Încărcarea s-a terminat </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>sau a fost suspendată</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durată:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energie:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Încărcarea s-a terminat</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stația este rezervată</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Timp rămas până la sfârșitul rezervării</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Încărcarea întârziată este activă</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Timp rămas</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Încărcarea eco este activă</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Interval orar</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Încărcarea nu este posibilă
din cauza alimentării limitate</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Apropiați cardul master
pentru a adăuga un card</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Descărcați aplicația Ampello
și asociați-o cu dispozitivul</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Conectați cablul de încărcare
pentru a începe încărcarea</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Apropiați cardul RFID
pentru a-l seta ca nou
card master</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Cardul de utilizator a fost adăugat
în lista locală</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Cardul de utilizator a fost șters
din lista locală</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Apropiați cardul de utilizator sau
configurați Ampello
de pe smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Apropiați cardul de utilizator</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inițializare</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Resetare la setările din fabrică în curs</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Se așteaptă conexiunea</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stația nu este disponibilă</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Verificați cablul de încărcare</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Defect</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Contactați asistența pentru clienți</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Se actualizează firmware-ul</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Nu porniți încărcarea
în timpul actualizării</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Actualizarea firmware-ului
s-a finalizat</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Actualizarea firmware-ului
a eșuat</translation>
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
