<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Branchez le câble de charge</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Carte autorisée</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Branchez le câble de charge</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Présentez votre carte
ou utilisez
l'application Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Présentez votre carte
devant le lecteur</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Veuillez patienter </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Vérification de l'autorisation RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Carte RFID non autorisée
à arrêter la charge</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Échec de la charge</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Carte RFID non valide</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Préparation de la charge</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Veuillez patienter</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Puissance</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Énergie</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>La charge est terminée </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>ou suspendue</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Énergie :</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>La charge est terminée</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>La borne est réservée</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Temps restant de la réservation</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>La charge différée est active</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>La charge éco est active</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Période</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Charge impossible en raison
d'une alimentation limitée</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Présentez votre carte maître
pour ajouter une carte</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Téléchargez l'application Ampello
et associez-la à l'appareil</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Branchez le câble de charge
pour démarrer la charge</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Présentez votre carte RFID
pour la définir comme nouvelle
carte maître</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>La carte utilisateur est ajoutée
à la liste locale</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>La carte utilisateur est supprimée
de la liste locale</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Présentez la carte utilisateur ou
configurez Ampello
depuis votre smartphone</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Présentez la carte utilisateur</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Initialisation</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Réinitialisation d'usine en cours</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>En attente de connexion</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>La borne est indisponible</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Vérifiez le câble de charge</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Hors service</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Veuillez contacter le service client</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Ne démarrez pas de charge
pendant la mise à jour</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>La mise à jour du micrologiciel
est terminée</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>La mise à jour du micrologiciel
a échoué</translation>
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
