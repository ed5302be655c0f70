<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>Şarj kablosunu bağlayın</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>Kart yetkilendirildi</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>Şarj kablosunu takın</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>Kartınızı okutun
veya Ampello
uygulamasını kullanın</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>Kartınızı
okuyucuya okutun</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>Lütfen bekleyin </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>RFID yetkilendirmesi kontrol ediliyor</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>RFID kartın şarjı
durdurma yetkisi yok</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>Şarj başarısız oldu</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>Geçersiz RFID kartı</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>Şarja hazırlanılıyor</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>Lütfen bekleyin</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Güç</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>Enerji</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Süre</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>Şarj tamamlandı </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>veya askıya alındı</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Süre:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>Enerji:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>Şarj tamamlandı</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>İstasyon rezerve edildi</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>Rezervasyonun bitmesine kalan süre</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>Gecikmeli şarj etkin</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>Kalan süre</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>Eko şarj etkin</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>Zaman aralığı</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>Sınırlı besleme nedeniyle
şarj mümkün değil</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>Kart eklemek için
ana kartınızı okutun</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>Ampello uygulamasını indirin
ve cihazla eşleştirin</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>Şarjı başlatmak için
şarj kablosunu bağlayın</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>RFID kartınızı yeni
ana kart olarak ayarlamak için
okutun</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>Kullanıcı kartı
yerel listeye eklendi</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>Kullanıcı kartı
yerel listeden silindi</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>Kullanıcı kartını okutun veya
Ampello'yu akıllı telefonunuzdan
yapılandırın</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>Kullanıcı kartını okutun</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>Başlatılıyor</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>Fabrika ayarlarına sıfırlama sürüyor</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>Bağlantı bekleniyor</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>İstasyon kullanılamıyor</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>Şarj kablosunu kontrol edin</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>Hizmet dışı</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>Lütfen müşteri desteğiyle iletişime geçin</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>Ürün yazılımı güncelleniyor</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>Güncelleme sırasında
şarj başlatmayın</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>Ürün yazılımı güncellemesi
tamamlandı</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>Ürün yazılımı güncellemesi
başarısız oldu</translation>
    </message>
    <message>
        <source>h</source>
        <translation>sa</translation>
    </message>
    <message>
        <source>min</source>
        <translation>dk</translation>
    </message>
</context>
</TS>
