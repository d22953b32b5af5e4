// The size an image is written at, from the job and the image's size.
#pragma once

#include "core/job_settings.h"
#include "core/resize_obj.h"

// The image's size as the list, the dry run and the geometry use it: as displayed
// (width and height swapped for EXIF orientations 5 to 8) unless orientation is ignored.
CImageSize shownSize(const CJobSettings& job, int width, int height, int orientation);

// The new size for an image of that shown size: the fit into job.box when one is set,
// else the geometry's; with shrink-only, never larger than the image either way (then
// the image's own size, and *notEnlarged is set).
CImageSize newSizeFor(const CJobSettings& job, CImageSize shown, bool* notEnlarged = nullptr);

// The largest size in proportion to width x height that fits box, rounded as the
// isotropic geometries round.
CImageSize fitInto(int width, int height, CImageSize box);
