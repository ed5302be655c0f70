<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Collegare il cavo di ricarica</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Tessera autorizzata</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Inserire il cavo di ricarica</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Avvicinare la tessera
o usare
l'app Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Avvicinare la tessera
al lettore</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Attendere prego </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Verifica autorizzazione RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Tessera RFID non autorizzata
a interrompere la ricarica</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Ricarica non riuscita</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Tessera RFID non valida</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Preparazione della ricarica</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Attendere prego</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Potenza</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energia</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>La ricarica è terminata </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>o sospesa</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durata:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energia:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>La ricarica è terminata</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>La stazione è prenotata</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Tempo rimanente della prenotazione</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Ricarica ritardata attiva</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Tempo rimanente</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Ricarica eco attiva</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Periodo</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Ricarica non possibile a causa
di alimentazione limitata</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Avvicinare la tessera master
per aggiungere una tessera</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Scaricare l'app Ampello
e associarla al dispositivo</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Collegare il cavo di ricarica
per avviare la ricarica</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Avvicinare la tessera RFID
per impostarla come nuova
tessera master</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>La tessera utente è stata aggiunta
alla lista locale</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>La tessera utente è stata eliminata
dalla lista locale</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Avvicinare la tessera utente o
configurare Ampello
dallo smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Avvicinare la tessera utente</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inizializzazione</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Ripristino di fabbrica in corso</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>In attesa di connessione</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>La stazione non è disponibile</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Controllare il cavo di ricarica</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Fuori servizio</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Contattare l'assistenza clienti</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Aggiornamento del firmware</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Non avviare la ricarica
durante l'aggiornamento</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Aggiornamento del firmware
completato</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Aggiornamento del firmware
non riuscito</translation>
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
