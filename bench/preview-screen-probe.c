/* Measures the preview from outside the program: types one key into the window through the X
 * server's test extension (as a keyboard would), then grabs the preview's rectangle of the
 * screen until its pixels change, and prints the time between the two, once per round.
 *
 *   preview-screen-probe TEXT_X TEXT_Y PIC_X PIC_Y PIC_W PIC_H ROUNDS
 *
 * TEXT_X/TEXT_Y: a point inside the text box to type into (clicked once first); PIC_*: the
 * picture's rectangle on the screen. Built by bench/preview-latency.sh with the C compiler
 * against Xlib and libXtst. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* From X11/extensions/XTest.h (libxtst-dev), which a machine may lack while it has the
 * library. */
extern int XTestFakeKeyEvent(Display*, unsigned int, int, unsigned long);
extern int XTestFakeButtonEvent(Display*, unsigned int, int, unsigned long);
extern int XTestFakeMotionEvent(Display*, int, int, int, unsigned long);

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void pauseMs(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

static XImage* grab(Display* display, int x, int y, int w, int h) {
    return XGetImage(display, DefaultRootWindow(display), x, y, (unsigned)w, (unsigned)h,
                     AllPlanes, ZPixmap);
}

static int same(const XImage* a, const XImage* b) {
    return a->bytes_per_line == b->bytes_per_line &&
           memcmp(a->data, b->data, (size_t)a->bytes_per_line * (size_t)a->height) == 0;
}

static int compareDoubles(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc != 8) {
        fprintf(stderr, "usage: %s TEXT_X TEXT_Y PIC_X PIC_Y PIC_W PIC_H ROUNDS\n", argv[0]);
        return 2;
    }
    const int textX = atoi(argv[1]), textY = atoi(argv[2]);
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    const int rounds = atoi(argv[7]);
    Display* display = XOpenDisplay(NULL);
    if (!display || rounds < 1 || w < 1 || h < 1) {
        fprintf(stderr, "cannot open the display, or bad arguments\n");
        return 2;
    }
    XTestFakeMotionEvent(display, -1, textX, textY, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    XSync(display, False);
    pauseMs(500);
    const char* keys = "abcdefghijklmnopqrstuvwxyz";
    double* times = calloc((size_t)rounds, sizeof(double));
    for (int round = 0; round < rounds; ++round) {
        XImage* before = grab(display, x, y, w, h);
        const KeyCode key = XKeysymToKeycode(display, XStringToKeysym((char[]){keys[round % 26], 0}));
        const double start = nowMs();
        XTestFakeKeyEvent(display, key, True, 0);
        XTestFakeKeyEvent(display, key, False, 0);
        XFlush(display);
        double end = 0;
        while (end == 0 && nowMs() - start < 30000) {
            XImage* now = grab(display, x, y, w, h);
            if (!same(before, now))
                end = nowMs();
            XDestroyImage(now);
        }
        XDestroyImage(before);
        if (end == 0) {
            fprintf(stderr, "round %d: the picture did not change\n", round + 1);
            return 1;
        }
        times[round] = end - start;
        printf("round %d: %.1f ms\n", round + 1, times[round]);
        pauseMs(400); /* the picture settles; a slow typist's next key */
    }
    qsort(times, (size_t)rounds, sizeof(double), compareDoubles);
    printf("median %.1f ms (min %.1f, max %.1f) over %d rounds\n", times[rounds / 2], times[0],
           times[rounds - 1], rounds);
    XCloseDisplay(display);
    return 0;
}
