/*
 * Turns plain text into label HTML, with markup characters escaped.
 */
#include "textstyle.h"

void TextStyle::apply(QLabel *label, const QString &text)
{
    document.setPlainText(text);
    label->setText(document.toHtml());
}
