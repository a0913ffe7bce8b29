/*
 * Holds the reduce-motion flag and signals only real changes, so repeated assignments wake no
 * bindings.
 */
#include "accessibility.h"

Accessibility::Accessibility(bool reduceMotion, QObject *parent)
    : QObject(parent)
    , m_reduceMotion(reduceMotion)
{
}

void Accessibility::setReduceMotion(bool reduceMotion)
{
    if (m_reduceMotion == reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    emit reduceMotionChanged();
}
