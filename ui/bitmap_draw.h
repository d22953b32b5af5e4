// Drawing a FreeImage bitmap with QPainter: its rows (bottom-up, BGR) become a QImage.
#pragma once

#include <FreeImage.h>

#include <QImage>
#include <QPainter>

// A copy of the bitmap's pixels as a QImage, top row first; a null image for no bitmap.
QImage toQImage(FIBITMAP* bitmap);
// Only the part of the bitmap inside rect (top-down coordinates): what a pane shows of an
// image far larger than itself, without converting the rest.
QImage toQImage(FIBITMAP* bitmap, const QRect& rect);
