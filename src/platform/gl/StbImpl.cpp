// The PNG writer the window's screenshots use, compiled once here (stb_truetype is compiled with FontFile).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
