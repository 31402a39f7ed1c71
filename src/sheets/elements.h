#pragma once

#include "report/layout.h"

// Small builders the sheets share to write their elements down as data.
namespace sheets::build {

inline report::FontStyle font(const char *family, qreal pointSize, bool bold = false,
                             bool italic = false, bool underline = false,
                             QColor color = Qt::black)
{
    return report::FontStyle{QString::fromLatin1(family), pointSize, bold, italic, underline,
                            color};
}

// A shape with a black one-pixel outline; filled solid white unless clear.
inline report::Element shape(const char *name, report::ElementKind kind, report::BoxUm box,
                             bool filled, int penPx = 1)
{
    report::Element element;
    element.name = QString::fromLatin1(name);
    element.kind = kind;
    element.box = box;
    element.penPx = penPx;
    element.filled = filled;
    return element;
}

inline report::Element text(const QString &name, report::ElementKind kind, report::BoxUm box,
                            const report::FontStyle &font,
                            report::HAlign align = report::HAlign::Center)
{
    report::Element element;
    element.name = name;
    element.kind = kind;
    element.box = box;
    element.font = font;
    element.align = align;
    return element;
}

inline report::Element text(const char *name, report::ElementKind kind, report::BoxUm box,
                            const report::FontStyle &font,
                            report::HAlign align = report::HAlign::Center)
{
    return text(QString::fromLatin1(name), kind, box, font, align);
}

// The footer of the papers of the night, 8.731 mm high across 190 mm: when
// it was printed on the left, the page and the page count on the right.
// Its elements' names end with the sheet's name ("StampatoVerbale").
inline report::Band printedFooter(const QString &sheetName)
{
    report::Band footer;
    footer.heightUm = 8731;
    const report::FontStyle footerFont = font("Trebuchet MS", 10, false, true, false, QColor(51, 51, 51));
    report::Element printedOn = text(QStringLiteral("Stampato") + sheetName, report::ElementKind::Label,
                                     {0, 1852, 19473, 4445}, footerFont, report::HAlign::Left);
    printedOn.text = QStringLiteral("Stampato il ");
    footer.elements.append(printedOn);
    report::Element dateTime = text(QStringLiteral("Data") + sheetName, report::ElementKind::SystemValue,
                                    {21000, 1852, 33401, 4445}, footerFont, report::HAlign::Left);
    dateTime.systemValue = report::SystemValueKind::PrintDateTime;
    footer.elements.append(dateTime);
    report::Element pageSet = text(QStringLiteral("Pagina") + sheetName, report::ElementKind::SystemValue,
                                   {165000, 1852, 25000, 4498}, footerFont, report::HAlign::Left);
    pageSet.systemValue = report::SystemValueKind::PageSetDescription;
    footer.elements.append(pageSet);
    return footer;
}

} // namespace sheets::build
