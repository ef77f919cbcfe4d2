#include "bmp.h"

#include "error.h"

namespace framework {

QImage LoadBitmap(const QString& path) {
    QImage image;
    if (!image.load(path, "BMP"))
        throw Error("Image bitmap incorrecte");
    return image;
}

} // namespace framework
