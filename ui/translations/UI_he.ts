<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he_IL">
<context>
    <name>MainWindow</name>
    <message>
        <source>Connect charging cable</source>
        <translation>חברו את כבל הטעינה</translation>
    </message>
    <message>
        <source>Authorized Card</source>
        <translation>הכרטיס אושר</translation>
    </message>
    <message>
        <source>Plug charging cable</source>
        <translation>חברו את כבל הטעינה</translation>
    </message>
    <message>
        <source>Tap your card
or use
Ampello app</source>
        <translation>הצמידו את הכרטיס
או השתמשו
באפליקציית Ampello</translation>
    </message>
    <message>
        <source>Tap your card
to the reader</source>
        <translation>הצמידו את הכרטיס
לקורא</translation>
    </message>
    <message>
        <source>Please wait </source>
        <translation>נא להמתין </translation>
    </message>
    <message>
        <source>Checking RFID authorization</source>
        <translation>בודק הרשאת RFID</translation>
    </message>
    <message>
        <source>RFID Card not authorized
to stop charging</source>
        <translation>כרטיס ה-RFID אינו מורשה
לעצור את הטעינה</translation>
    </message>
    <message>
        <source>Charging failed</source>
        <translation>הטעינה נכשלה</translation>
    </message>
    <message>
        <source>Invalid RFID Card</source>
        <translation>כרטיס RFID לא תקין</translation>
    </message>
    <message>
        <source>Preparing for charging</source>
        <translation>מתכונן לטעינה</translation>
    </message>
    <message>
        <source>Please wait</source>
        <translation>נא להמתין</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>הספק</translation>
    </message>
    <message>
        <source>Energy</source>
        <translation>אנרגיה</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>משך</translation>
    </message>
    <message>
        <source>Charging is finished </source>
        <translation>הטעינה הסתיימה </translation>
    </message>
    <message>
        <source>or suspended</source>
        <translation>או הושהתה</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>משך:</translation>
    </message>
    <message>
        <source>Energy:</source>
        <translation>אנרגיה:</translation>
    </message>
    <message>
        <source>Charging is finished</source>
        <translation>הטעינה הסתיימה</translation>
    </message>
    <message>
        <source>Station is reserved</source>
        <translation>העמדה שמורה</translation>
    </message>
    <message>
        <source>Remaining time to finish reservation</source>
        <translation>הזמן שנותר עד סוף ההזמנה</translation>
    </message>
    <message>
        <source>Delay charge is active</source>
        <translation>טעינה מושהית פעילה</translation>
    </message>
    <message>
        <source>Remaining Time</source>
        <translation>זמן שנותר</translation>
    </message>
    <message>
        <source>Eco charge is active</source>
        <translation>טעינה חסכונית פעילה</translation>
    </message>
    <message>
        <source>Time Period</source>
        <translation>פרק זמן</translation>
    </message>
    <message>
        <source>Charging is not possible due to
limited supply</source>
        <translation>לא ניתן לטעון בגלל
אספקת חשמל מוגבלת</translation>
    </message>
    <message>
        <source>Tap your master card
to add a card</source>
        <translation>הצמידו את כרטיס המאסטר
כדי להוסיף כרטיס</translation>
    </message>
    <message>
        <source>Download Ampello app
and pair it with the device</source>
        <translation>הורידו את אפליקציית Ampello
וצמדו אותה למכשיר</translation>
    </message>
    <message>
        <source>Connect charging cable
to start charging</source>
        <translation>חברו את כבל הטעינה
כדי להתחיל לטעון</translation>
    </message>
    <message>
        <source>Tap your RFID Card
to set it as new
Master Card</source>
        <translation>הצמידו את כרטיס ה-RFID
כדי להגדיר אותו
ככרטיס מאסטר חדש</translation>
    </message>
    <message>
        <source>User card is added
to local list</source>
        <translation>כרטיס המשתמש נוסף
לרשימה המקומית</translation>
    </message>
    <message>
        <source>User card is deleted
from local list</source>
        <translation>כרטיס המשתמש נמחק
מהרשימה המקומית</translation>
    </message>
    <message>
        <source>Tap User Card or
configure Ampello
from your smartphone</source>
        <translation>הצמידו כרטיס משתמש או
הגדירו את Ampello
מהסמארטפון</translation>
    </message>
    <message>
        <source>Tap User Card</source>
        <translation>הצמידו כרטיס משתמש</translation>
    </message>
    <message>
        <source>Initializing</source>
        <translation>מאתחל</translation>
    </message>
    <message>
        <source>Factory reset in progress</source>
        <translation>איפוס להגדרות היצרן מתבצע</translation>
    </message>
    <message>
        <source>Waiting for connection</source>
        <translation>ממתין לחיבור</translation>
    </message>
    <message>
        <source>Station is unavailable</source>
        <translation>העמדה אינה זמינה</translation>
    </message>
    <message>
        <source>Check charging cable</source>
        <translation>בדקו את כבל הטעינה</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>לא פעיל</translation>
    </message>
    <message>
        <source>Please contact customer support</source>
        <translation>נא לפנות לשירות הלקוחות</translation>
    </message>
    <message>
        <source>Updating firmware</source>
        <translation>מעדכן קושחה</translation>
    </message>
    <message>
        <source>Please do not start charging
while updating</source>
        <translation>נא לא להתחיל טעינה
במהלך העדכון</translation>
    </message>
    <message>
        <source>Firmware update is
completed</source>
        <translation>עדכון הקושחה
הושלם</translation>
    </message>
    <message>
        <source>Firmware update is
failed</source>
        <translation>עדכון הקושחה
נכשל</translation>
    </message>
    <message>
        <source>h</source>
        <translation>ש'</translation>
    </message>
    <message>
        <source>min</source>
        <translation>דק'</translation>
    </message>
</context>
</TS>
