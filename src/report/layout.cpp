/*
 * Looks elements up by name across the bands and picks a version of the detail band.
 */
#include "report/layout.h"

namespace report {

Element *Band::find(const QString &elementName)
{
    for (Element &element : elements) {
        if (element.name == elementName)
            return &element;
    }
    return nullptr;
}

const Element *Band::find(const QString &elementName) const
{
    // The const overload reuses the mutable search, which changes nothing.
    return const_cast<Band *>(this)->find(elementName);
}

Element *Layout::find(const QString &elementName)
{
    // The bands are searched header first, then detail, then footer. The first element with the
    // name wins, and detail versions are not searched.
    for (Band *band : {&header, &detail, &footer}) {
        if (Element *element = band->find(elementName))
            return element;
    }
    return nullptr;
}

const Element *Layout::find(const QString &elementName) const
{
    return const_cast<Layout *>(this)->find(elementName);
}

const Band &Layout::detailVersion(int version) const
{
    // Versions count from 1: with two versions, 2 gives the second, while 0, -1 or 3 give the
    // detail band.
    if (version >= 1 && version <= detailVersions.size())
        return detailVersions.at(version - 1);
    return detail;
}

} // namespace report
