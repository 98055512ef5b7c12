#include "app/SearchFold.h"

#include <QString>

std::u16string SearchFold(std::u16string_view text) {
  const QString s = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  // Case folding can leave a text that is not normalised (a dotted capital I folds to
  // i and a combining dot), so the fold is normalised once more.
  const QString folded = s.normalized(QString::NormalizationForm_KC)
                             .toCaseFolded()
                             .normalized(QString::NormalizationForm_KC);
  return std::u16string(reinterpret_cast<const char16_t*>(folded.utf16()),
                        static_cast<size_t>(folded.size()));
}
