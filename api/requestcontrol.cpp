/*
 * Records a cancellation and signals it at most once.
 */
#include "requestcontrol.h"

void RequestControl::cancel()
{
    if (m_cancelled)
        return;
    // Set before emitting, so a directly connected slot already sees isCancelled() true.
    m_cancelled = true;
    emit cancelRequested();
}
