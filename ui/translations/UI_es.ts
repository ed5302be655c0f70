<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Conecte el cable de carga</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Tarjeta autorizada</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Enchufe el cable de carga</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Acerque su tarjeta
o use la
app Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Acerque su tarjeta
al lector</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Espere, por favor </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Comprobando la autorización RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Tarjeta RFID no autorizada
para detener la carga</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Error de carga</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Tarjeta RFID no válida</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Preparando la carga</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Espere, por favor</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Potencia</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energía</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duración</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>La carga ha finalizado </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>o se ha suspendido</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duración:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energía:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>La carga ha finalizado</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>La estación está reservada</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Tiempo restante de la reserva</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>La carga diferida está activa</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Tiempo restante</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>La carga eco está activa</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Periodo</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>No es posible cargar debido a
un suministro limitado</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Acerque su tarjeta maestra
para añadir una tarjeta</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Descargue la app Ampello
y vincúlela con el dispositivo</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Conecte el cable de carga
para iniciar la carga</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Acerque su tarjeta RFID
para establecerla como nueva
tarjeta maestra</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>La tarjeta de usuario se ha añadido
a la lista local</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>La tarjeta de usuario se ha eliminado
de la lista local</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Acerque la tarjeta de usuario o
configure Ampello
desde su smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Acerque la tarjeta de usuario</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inicializando</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Restablecimiento de fábrica en curso</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Esperando conexión</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>La estación no está disponible</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Compruebe el cable de carga</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Fuera de servicio</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Contacte con atención al cliente</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Actualizando el firmware</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>No inicie la carga
durante la actualización</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>La actualización del firmware
se ha completado</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>La actualización del firmware
ha fallado</translation>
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
