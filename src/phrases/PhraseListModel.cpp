/*
 * Supplies the column titles and cell texts of the phrase table from the rows its base class
 * holds, and gives back a row's key so that a selected line leads to its stored phrase.
 */
#include "phrases/PhraseListModel.h"

namespace qarn {

QString PhraseListModel::columnTitle(int column) const {
    switch (column) {
        case NumberColumn:
            return QStringLiteral("序号");
        case BodyPartColumn:
            return QStringLiteral("部位");
        case PhraseColumn:
            return QStringLiteral("短语");
        default:
            return {};
    }
}

QString PhraseListModel::cellText(int row, int column) const {
    const PhraseRow& phrase = rowAt(row);
    switch (column) {
        case NumberColumn:
            // Rows count from 0, so the first line shows 1.
            return QString::number(row + 1);
        case BodyPartColumn:
            return bodyPartName(phrase.location);
        case PhraseColumn:
            return phrase.text;
        default:
            return {};
    }
}

std::int64_t PhraseListModel::keyAt(int row) const { return inList(row) ? rowAt(row).key : 0; }

}  // namespace qarn
