#pragma once
// Finds texts drawn in less room than they need. Every shown widget under a
// root is painted on its own onto a recording device; each run of text it
// draws must lie inside the part of the widget that is seen (its own rect,
// the painter's clip and its ancestors; a scroll area's content may extend
// past the viewport in the direction it scrolls). A run shortened with "…" is
// a fault unless the widget marks itself as eliding (VTElision) and carries
// the whole text as its tooltip and accessible name, or the "…" belongs to the
// text itself (a UI text that ends in "…"). Scroll areas that scroll by only
// a few pixels are reported as well: what fits is not scrolled.
//
//   const QStringList problems = textFitProblems(window);
//   EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
#include <QStringList>

class QWidget;

enum class TextFitScrolling {
    checked, // a scroll area that scrolls by a few pixels only is a fault
    ignored, // the root's height is arbitrary: its pages may scroll by any amount
    none,    // the root has one size and is made to hold its page: any scroll is a fault
};

// One line per fault: the widget (class, object name, position in the root),
// the text and what is wrong. `root` must be shown.
QStringList textFitProblems(QWidget* root, TextFitScrolling scrolling = TextFitScrolling::checked);
