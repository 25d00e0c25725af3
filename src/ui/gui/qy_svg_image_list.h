// The kit's vector image lists: an SVG resource (type "SVG") of that name
// holding a strip of square pictures, loaded once for the run (a name that
// does not load is remembered and not tried again), and its pictures drawn
// at the sizes asked for, kept for the run too. UI thread only.
#pragma once
#include <QImage>

#include <string>

// The picture of that index drawn at size x size pixels, kept per name, index
// and size; null for a list that does not load, an index outside it or a
// size below 1.
const QImage* QySvgListPicture(const std::u16string& name, int index, int size);

// The picture of that index kept under the key "%s-%d" (name, index): drawn
// at the size of the first request, and that picture for every later one.
const QImage* QyImageListBitmap(const std::u16string& name, int index, int size);

// The number of pictures of the list; 0 when it does not load.
int QySvgListCount(const std::u16string& name);
