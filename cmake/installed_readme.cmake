# The README as installed (cmake -P, by cmake/install.cmake): its links into docs/ point where
# install.cmake puts those files, beside it in the documentation's folder (docs/X as X), and the
# manual pages' links at the installed pages, MAN_DIR (relative to the documentation's folder).
#   cmake -DREADME=README.md -DOUTPUT=FILE -DMAN_DIR=../../man/man1 -P installed_readme.cmake
file(READ "${README}" text)
string(REGEX REPLACE "\\]\\(docs/man/([a-z]+)\\.1\\)" "](${MAN_DIR}/\\1.1.gz)" text "${text}")
string(REPLACE "](docs/" "](" text "${text}")
string(REPLACE "src=\"docs/" "src=\"" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
