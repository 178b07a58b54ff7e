// Library part of the data kit; writers are added beside their readers.
