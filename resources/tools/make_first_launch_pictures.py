#!/usr/bin/env python3
"""Writes the pictures of the animated first-launch guide into resources/images/ as SVG.

Three page pictures per screen class (i4, i5, i6, i6s, drawn at the classes' own sizes), the last
page's background and buttons, the title tips of each page in the wide and narrow sizes, and the
launch images the guide can lay over itself as a mask. Standard library only; the output is the
same on every run.

    python3 resources/tools/make_first_launch_pictures.py [images-folder]
"""
import os
import sys

CLASSES = {"i4": (320, 480), "i5": (320, 568), "i6": (375, 667), "i6s": (414, 736)}
PAGES = [  # name, background, accent, headline, line
    ("launchOneBg", "#12B7F5", "#FFFFFF", "流量随心用", "签到 · 分享 · 兑换"),
    ("launchTwoBg", "#1CA6E8", "#FFD45C", "智慧豆换流量", "攒豆子，换流量包"),
    ("launchTreeBg", "#2B8FE0", "#FFFFFF", "邀请好友一起赚", "好友注册，双方得流量"),
]
FONT = "WenQuanYi Micro Hei, sans-serif"
MASKS = {  # launch image name: size
    "LaunchImage-800-Portrait-736h": (414, 736),
    "LaunchImage-800-667h": (375, 667),
    "LaunchImage-700-568h": (320, 568),
    "LaunchImage-568h": (320, 568),
    "LaunchImage-700": (320, 480),
    "LaunchImage": (320, 480),
}


def page(width, height, background, accent, headline, line, index):
    cx = width / 2
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">
  <rect width="{width}" height="{height}" fill="{background}"/>
  <circle cx="{width * 0.85:.1f}" cy="{height * 0.12:.1f}" r="{width * 0.3:.1f}" fill="#FFFFFF" opacity="0.08"/>
  <circle cx="{width * 0.1:.1f}" cy="{height * 0.9:.1f}" r="{width * 0.38:.1f}" fill="#FFFFFF" opacity="0.06"/>
  <g transform="translate({cx:.1f} {height * 0.45:.1f})">
    <rect x="-60" y="-80" width="120" height="160" rx="16" fill="#FFFFFF" opacity="0.95"/>
    <rect x="-48" y="-64" width="96" height="104" rx="6" fill="{background}" opacity="0.25"/>
    <text y="{-4 + index * 0}" text-anchor="middle" font-family="{FONT}" font-size="40" fill="{background}">{index + 1}</text>
    <circle cy="60" r="7" fill="{background}" opacity="0.5"/>
  </g>
  <text x="{cx:.1f}" y="{height * 0.7:.1f}" text-anchor="middle" font-family="{FONT}" font-size="26" fill="{accent}">{headline}</text>
  <text x="{cx:.1f}" y="{height * 0.7 + 32:.1f}" text-anchor="middle" font-family="{FONT}" font-size="15" fill="#FFFFFF" opacity="0.85">{line}</text>
</svg>
"""


def last_page():
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="375" height="667" viewBox="0 0 375 667" preserveAspectRatio="none">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#13B7F6"/>
      <stop offset="1" stop-color="#E9F8FE"/>
    </linearGradient>
  </defs>
  <rect width="375" height="667" fill="url(#sky)"/>
  <circle cx="300" cy="110" r="46" fill="#FFD45C"/>
  <path d="M40 200 q20 -26 46 -8 q18 -20 40 0 q20 4 14 22 h-96 q-14 -4 -4 -14 z" fill="#FFFFFF" opacity="0.9"/>
  <text x="187.5" y="330" text-anchor="middle" font-family="{FONT}" font-size="30" fill="#FFFFFF">雾岚星语站</text>
  <text x="187.5" y="366" text-anchor="middle" font-family="{FONT}" font-size="16" fill="#FFFFFF" opacity="0.9">用流量，赚流量</text>
</svg>
"""


def button(fill, stroke, opacity=1.0):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="215" height="40" viewBox="0 0 215 40">
  <rect x="1" y="1" width="213" height="38" rx="19" fill="{fill}" fill-opacity="{opacity}" stroke="{stroke}" stroke-width="2"/>
</svg>
"""


def tip(width, height, text, size, colour):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">
  <text x="{width / 2:.1f}" y="{height * 0.8:.1f}" text-anchor="middle" font-family="{FONT}" font-size="{size}" fill="{colour}">{text}</text>
</svg>
"""


def mask(width, height):
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">
  <rect width="{width}" height="{height}" fill="#12B7F5"/>
  <text x="{width / 2:.1f}" y="{height * 0.42:.1f}" text-anchor="middle" font-family="{FONT}" font-size="28" fill="#FFFFFF">雾岚星语站</text>
</svg>
"""


TIPS = ["流量随心用", "智慧豆换流量", "邀请好友一起赚", "马上开始吧"]
SUBTIPS = ["签到分享都能赚", "攒豆子换流量包", "好友注册双方得流量", "注册即领新人礼"]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "images")
    files = {}
    for index, (name, background, accent, headline, line) in enumerate(PAGES):
        for cls, (width, height) in CLASSES.items():
            files[f"{name}_{cls}.svg"] = page(width, height, background, accent, headline, line, index)
    files["LaunchlastBg.svg"] = last_page()
    files["launchLastBtn2.svg"] = button("#FFFFFF", "#FFFFFF", 0.25)
    files["launchLastBtn2_d.svg"] = button("#FFFFFF", "#FFFFFF", 0.45)
    files["launchLastBtn1.svg"] = button("#FFFFFF", "#13B7F6")
    for n in range(4):
        files[f"LaunchOneTip{n}_2.svg"] = tip(207, 41, TIPS[n], 28, "#FFFFFF")
        files[f"LaunchTwoTip{n}_2.svg"] = tip(204, 21, SUBTIPS[n], 15, "#FFFFFF")
        files[f"LaunchOneTip{n}.svg"] = tip(175, 35, TIPS[n], 24, "#FFFFFF")
        files[f"LaunchTwoTip{n}.svg"] = tip(171, 18, SUBTIPS[n], 13, "#FFFFFF")
    for name, (width, height) in MASKS.items():
        files[f"{name}.svg"] = mask(width, height)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)
    print(f"{len(files)} pictures in {os.path.abspath(folder)}")


if __name__ == "__main__":
    main()
