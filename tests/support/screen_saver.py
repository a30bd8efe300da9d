#!/usr/bin/env python3
"""The X server's screen saver, for a test: its timeout set, or whether it is on now (the MIT
screen saver extension, as a desktop's blanking uses it).

    screen_saver.py timeout SECONDS    the saver comes after SECONDS without input
    screen_saver.py state              prints on or off (DISPLAY names the server)
"""
import ctypes
import sys


class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]


SCREEN_SAVER_ON = 1


def main():
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XSetScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_int]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("screen_saver.py: cannot open the display")
    if sys.argv[1] == "timeout":
        # No blanking preferred, exposures allowed: the saver's state is all a test reads.
        x.XSetScreenSaver(display, int(sys.argv[2]), 0, 0, 1)
        x.XFlush(display)
    else:
        xss = ctypes.CDLL("libXss.so.1")
        xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
        xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
        info = xss.XScreenSaverAllocInfo()
        xss.XScreenSaverQueryInfo(display, x.XDefaultRootWindow(display), info)
        print("on" if info.contents.state == SCREEN_SAVER_ON else "off")
    x.XCloseDisplay(display)


if __name__ == "__main__":
    main()
