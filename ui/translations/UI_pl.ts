<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Podłącz kabel ładujący</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Karta autoryzowana</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Włóż kabel ładujący</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Przyłóż kartę
lub użyj
aplikacji Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Przyłóż kartę
do czytnika</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Proszę czekać </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>Sprawdzanie autoryzacji RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>Karta RFID nie jest uprawniona
do zatrzymania ładowania</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Ładowanie nie powiodło się</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Nieprawidłowa karta RFID</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Przygotowanie do ładowania</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Proszę czekać</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Moc</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Energia</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Czas</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Ładowanie zakończone </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>lub wstrzymane</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Czas:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Energia:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Ładowanie zakończone</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>Stacja jest zarezerwowana</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Pozostały czas rezerwacji</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Opóźnione ładowanie jest aktywne</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Pozostały czas</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Ładowanie eko jest aktywne</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Okres</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Ładowanie niemożliwe z powodu
ograniczonego zasilania</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Przyłóż kartę główną,
aby dodać kartę</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Pobierz aplikację Ampello
i sparuj ją z urządzeniem</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Podłącz kabel ładujący,
aby rozpocząć ładowanie</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>Przyłóż kartę RFID,
aby ustawić ją jako nową
kartę główną</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Karta użytkownika została dodana
do listy lokalnej</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Karta użytkownika została usunięta
z listy lokalnej</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Przyłóż kartę użytkownika lub
skonfiguruj Ampello
w smartfonie</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Przyłóż kartę użytkownika</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Inicjalizacja</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Trwa przywracanie ustawień fabrycznych</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Oczekiwanie na połączenie</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>Stacja jest niedostępna</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Sprawdź kabel ładujący</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Nieczynna</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Skontaktuj się z obsługą klienta</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Aktualizacja oprogramowania</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Nie rozpoczynaj ładowania
podczas aktualizacji</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Aktualizacja oprogramowania
zakończona</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Aktualizacja oprogramowania
nie powiodła się</translation>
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
