#pragma once
// Which record the records page previews after its selection changed.
//
//   1. The first identifier of `orderedIDs` that the change added.
//   2. Else `previous`, while it is still selected and listed.
//   3. Else the first listed identifier that is selected.
//   4. Else none: the preview closes.
//
// So a click previews that row, a Ctrl-click the added row, a Shift range
// the highest added row; removing another row keeps the preview; removing
// the previewed row moves it to the highest selected row still listed; a row
// hidden by the search is never chosen.
#include <QList>
#include <QSet>

#include <optional>

namespace HistoryPreview {

template <typename ID>
std::optional<ID> selectedID(const std::optional<ID>& previous, const QSet<ID>& oldSelection,
                             const QSet<ID>& selection, const QList<ID>& orderedIDs)
{
    for (const ID& id : orderedIDs) {
        if (selection.contains(id) && !oldSelection.contains(id))
            return id;
    }
    if (previous && selection.contains(*previous) && orderedIDs.contains(*previous))
        return previous;
    for (const ID& id : orderedIDs) {
        if (selection.contains(id))
            return id;
    }
    return std::nullopt;
}

} // namespace HistoryPreview
