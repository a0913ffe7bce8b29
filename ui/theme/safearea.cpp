/*
 * Stores the inset values and emits the shared change signal when one really changes.
 */
#include "safearea.h"

void SafeArea::setTop(double top)
{
    if (qFuzzyCompare(m_top, top))
        return;
    m_top = top;
    emit changed();
}

void SafeArea::setBottom(double bottom)
{
    if (qFuzzyCompare(m_bottom, bottom))
        return;
    m_bottom = bottom;
    emit changed();
}
