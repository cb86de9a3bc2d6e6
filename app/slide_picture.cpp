// One picture from the show's file: a zero-filled record handed to the JPEG
// loader. The loader releases any pixels of a stream it gives up on, so a
// failure leaves only the record itself to free.
#include "slide_picture.h"

#include <cstdlib>

#include "image/jpeg_load.h"

uint16_t SlideLoadPicture(FILE* file, int bottomUp, Bitmap** picture) {
  *picture = nullptr;
  auto* bitmap = static_cast<Bitmap*>(calloc(1, sizeof(Bitmap)));
  if (!bitmap) return IMG_NO_MEMORY;
  uint16_t result = JpegLoad(file, bitmap, bottomUp);
  if (result != IMG_OK) {
    free(bitmap);
    return result;
  }
  *picture = bitmap;
  return IMG_OK;
}
