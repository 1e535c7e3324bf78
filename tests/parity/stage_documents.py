"""Gathers the parity step's documents into one folder.

    stage_documents.py INPUTS SOURCES.tsv SOURCE=FOLDER...

copies every file of each FOLDER (in the order given; not its notes, *.md
and *.tsv, nor its subfolders) into INPUTS as
SOURCE-STEM.psd, STEM in letters, digits, '_', '~' and '-' so that names
stay apart once plughost drops the extension, each content once: the first
source to have it keeps it. Appends NAME<tab>SOURCE for each to SOURCES.tsv.
"""
import hashlib
import os
import re
import shutil
import sys


def main():
    inputs, sources_file = sys.argv[1], sys.argv[2]
    seen = set()
    for name in os.listdir(inputs):
        with open(os.path.join(inputs, name), "rb") as f:
            seen.add(hashlib.sha1(f.read()).hexdigest())
    with open(sources_file, "a") as sources:
        for pair in sys.argv[3:]:
            source, folder = pair.split("=", 1)
            for file in sorted(os.listdir(folder)):
                path = os.path.join(folder, file)
                if not os.path.isfile(path) or file.endswith((".md", ".tsv")):
                    continue
                with open(path, "rb") as f:
                    digest = hashlib.sha1(f.read()).hexdigest()
                if digest in seen:
                    continue
                seen.add(digest)
                stem = re.sub(r"[^A-Za-z0-9_~-]", "_", re.sub(r"\.psd$", "", file))
                name = f"{source}-{stem}"
                while os.path.exists(os.path.join(inputs, name + ".psd")):
                    name += "-"
                shutil.copyfile(path, os.path.join(inputs, name + ".psd"))
                sources.write(f"{name}\t{source}\n")


if __name__ == "__main__":
    main()
