#include "ui/text_fit.h"

#include <QStringList>

namespace {

// The length of the longest prefix of text (from start) that fits into width, cut after a
// separator when one lies in its second half; at least one character so that progress is
// made. With preferFolder a '/' there wins over a later space.
qsizetype fittingPrefix(const QString& text, qsizetype start, const QFontMetrics& metrics, int width,
                        bool preferFolder) {
    qsizetype lo = 1, hi = text.size() - start;
    while (lo < hi) {  // the largest n with the advance of n characters <= width
        const qsizetype mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(text.mid(start, mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (start + lo >= text.size()) return lo;
    if (preferFolder)
        for (qsizetype n = lo; n > lo / 2; --n)
            if (text.at(start + n - 1) == u'/') return n;
    for (qsizetype n = lo; n > lo / 2; --n) {
        const QChar c = text.at(start + n - 1);
        if (c == u'/' || c == u' ') return n;
    }
    return lo;
}

QString wrap(const QString& text, const QFontMetrics& metrics, int width, int maxLines, bool preferFolder,
             bool& elided) {
    QStringList lines;
    qsizetype start = 0;
    elided = false;
    while (start < text.size()) {
        const QString rest = text.mid(start);
        if (lines.size() == maxLines - 1 || metrics.horizontalAdvance(rest) <= width) {
            lines << metrics.elidedText(rest, Qt::ElideMiddle, width);
            elided = lines.last() != rest;
            break;
        }
        const qsizetype n = fittingPrefix(text, start, metrics, width, preferFolder);
        lines << text.mid(start, n);
        start += n;
    }
    return lines.join(u'\n');
}

}  // namespace

QString fitIntoLines(const QString& text, const QFontMetrics& metrics, int width, int maxLines) {
    if (width <= 0 || maxLines < 1 || metrics.horizontalAdvance(text) <= width) return text;
    // Lines that end with a folder read best, unless breaking at a space as well saves the
    // text from being elided.
    bool elided = false;
    const QString byFolder = wrap(text, metrics, width, maxLines, true, elided);
    if (!elided) return byFolder;
    const QString bySpace = wrap(text, metrics, width, maxLines, false, elided);
    return elided ? byFolder : bySpace;
}

QString progressCountText(int current, int count, qint64 msLeft) {
    QString text = QStringLiteral("%1 of %2").arg(current).arg(count);
    if (msLeft < 0) return text;
    const qint64 seconds = (msLeft + 500) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString left = h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'))
                               : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return text + QStringLiteral(" \u00b7 ") + left + QStringLiteral(" left");
}
