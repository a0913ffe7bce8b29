#pragma once

#include <QString>

// Translations of the catalogue's condition names and descriptions into French, English and
// Portuguese. Anything else has no translation, and the app then keeps its Spanish text.
class PhraseTable
{
public:
    // The translation of a Spanish catalogue text, or the empty text when there is none.
    [[nodiscard]] static QString translate(const QString &text, const QString &lang);
};
