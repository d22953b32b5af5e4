// Fitting texts into the space a control has: lines of a path wrapped at its separators,
// the middle of what still does not fit elided so that the file name stays visible.
#pragma once

#include <QFontMetrics>
#include <QString>

// The text wrapped into at most maxLines lines of the given pixel width, breaking after a
// '/' or a space where it can; when it needs more lines, the middle of the last line's
// part is elided, so the end of the text (the file name) always shows.
QString fitIntoLines(const QString& text, const QFontMetrics& metrics, int width, int maxLines);

// "12 of 30 · 0:42 left"; without an estimate (msLeft < 0) only "12 of 30".
QString progressCountText(int current, int count, qint64 msLeft);
