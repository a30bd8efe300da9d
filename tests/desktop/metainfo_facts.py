"""Prints what an AppStream metainfo file says, one `key=value` a line, in the file's order:
id, name, launchable, binary, category, homepage, screenshot (url width height), release and
content_rating. Read with Python's own XML parser, independent of the validator."""
import sys
import xml.etree.ElementTree as ElementTree

root = ElementTree.parse(sys.argv[1]).getroot()
print(f"type={root.get('type')}")
for key, path in (("id", "id"), ("name", "name"), ("summary", "summary"), ("launchable", "launchable"),
                  ("binary", "provides/binary"), ("category", "categories/category"),
                  ("homepage", "url[@type='homepage']")):
    for element in root.findall(path):
        print(f"{key}={element.text.strip()}")
for image in root.findall("screenshots/screenshot/image"):
    print(f"screenshot={image.text.strip()} {image.get('width')} {image.get('height')}")
for release in root.findall("releases/release"):
    print(f"release={release.get('version')} {release.get('date')}")
for rating in root.findall("content_rating"):
    print(f"content_rating={rating.get('type')}")
