#pragma once
// The bold runs of a Markdown text, as a reader of the rendered text sees them.
#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

inline QStringList boldRuns(const QString& markdown)
{
    QTextDocument document;
    document.setMarkdown(markdown);
    QStringList runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                runs.append(it.fragment().text());
        }
    }
    return runs;
}
