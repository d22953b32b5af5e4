/* The fair libvips peer for bench/peers.sh: one process resizes every file it is given
 * with vips_resize (cubic kernel, no shrink-on-load: the decoder delivers the full
 * image, as Quorvex's default does), the scale of each from the plan that
 * quorvex-batch --dry-run prints, and saves it as JPEG quality 80.
 *   vips_peer OUTDIR < plan.tsv   (relative path, w, h, new w, new h, input path) */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vips/vips.h>

int main(int argc, char** argv) {
    if (argc != 3 || VIPS_INIT(argv[0])) return 2;
    const char* root = argv[1];
    const char* outdir = argv[2];
    char line[8192];
    int n = 0;
    while (fgets(line, sizeof line, stdin)) {
        char rel[4096];
        int w, h, nw, nh;
        if (sscanf(line, "%4095[^\t]\t%d\t%d\t%d\t%d", rel, &w, &h, &nw, &nh) != 5 || w <= 0 || nw <= 0) continue;
        char in[8192], out[8192];
        snprintf(in, sizeof in, "%s%s", root, rel);
        snprintf(out, sizeof out, "%s/%d.jpg", outdir, n++);
        VipsImage* image = vips_image_new_from_file(in, "access", VIPS_ACCESS_SEQUENTIAL, NULL);
        VipsImage* resized = NULL;
        if (!image || vips_resize(image, &resized, (double)nw / w, "vscale", (double)nh / h, "kernel",
                                  VIPS_KERNEL_CUBIC, NULL) ||
            vips_jpegsave(resized, out, "Q", 80, NULL)) {
            fprintf(stderr, "%s: %s\n", in, vips_error_buffer());
            return 1;
        }
        g_object_unref(resized);
        g_object_unref(image);
    }
    vips_shutdown();
    return 0;
}
