#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QTextDocument>

// A text is set as plain text on its style's document and the label gets the
// document's HTML, so that line breaks stay and the style's font applies.
class TextStyle
{
public:
    void setFont(const QFont &font) { document.setDefaultFont(font); }
    void apply(QLabel *label, const QString &text);

private:
    QTextDocument document;
};
