/*
 * Both setters signal only real changes, and autoplay accepts just the step from on to off.
 */
#include "offers/carousel_selection.h"

void SelectedOfferIndex::setValue(int value) {
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

void AutoPlayNotifier::setValue(bool value) {
    if (value || !m_value)
        return;
    m_value = false;
    emit valueChanged();
}
