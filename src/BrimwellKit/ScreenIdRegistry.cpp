#include "BrimwellKit/ScreenIdRegistry.h"

#include <QHash>

namespace ScreenIdRegistry {

std::optional<int> idFor(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    static QHash<QString, int> numbers; // main thread only, like every screen query
    auto it = numbers.constFind(name);
    if (it != numbers.constEnd())
        return *it;
    const int next = int(numbers.size()) + 1;
    numbers.insert(name, next);
    return next;
}

} // namespace ScreenIdRegistry
