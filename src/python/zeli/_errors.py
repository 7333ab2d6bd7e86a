"""Errors, warnings and their wording: the core's remedies spelled as the keyword arguments
that settle them, DataSetError and SettingError, and ZeliWarning."""

from __future__ import annotations

import errno
import os
import warnings
from typing import Any, Sequence, Union

import numpy as np


class ZeliWarning(UserWarning):
    """What a result may hide though it was computed exactly: an empty class (the index is then
    NaN), a class of one compound, activities that look like ids, ids that single precision can't
    tell apart or that repeat, every compound at one mean distance, and what the reader noticed in
    a file (a descriptor equal to the activity, constant descriptors, ...). Where a keyword
    argument of read_csv would change it, the warning says which."""

# The keywords that choose a column, and those of them that take a list of columns.
_COLUMN_KEYWORDS = ("id", "activity", "exclude", "descriptor")

_LIST_KEYWORDS = ("exclude", "descriptor")


def _column_words(keyword: str, column: tuple[int, Any], by_name: bool) -> str:
    position, name = column
    value: Union[str, int] = name if by_name else position
    return f"{keyword}=[{value!r}]" if keyword in _LIST_KEYWORDS else f"{keyword}={value!r}"


def _spell(remedy: tuple, alongside: Sequence[tuple] = (), header_names: Sequence[str] = ()) -> str:
    """A remedy (keyword, value, effect) as the keyword argument to pass: exclude=['smiles'],
    id=3, delimiter=';', missing='drop-rows', header=False. A column goes by its name unless the
    name is empty or also names another column (of the header, or among the remedies beside it),
    where only its position is sure."""
    keyword, value, _ = remedy
    if keyword in _COLUMN_KEYWORDS:
        if value is None:
            return f"{keyword}=..."  # the caller is to choose the column
        position, name = value
        others = [other[1][0] for other in alongside
                  if other[0] in _COLUMN_KEYWORDS and other[1] is not None and other[1][1] == name]
        shared = any(other != position for other in others) or list(header_names).count(name) > 1
        return _column_words(keyword, value, by_name=bool(name) and not shared)
    if keyword == "na":
        mark, policy = value  # the policy to give with it where the one given refuses missing values
        return f"na=[{mark!r}], missing={policy!r}" if policy else f"na=[{mark!r}]"
    return f"{keyword}={value!r}"


def _spell_among(remedy: tuple, alongside: Sequence[tuple]) -> str:
    return _spell(remedy, alongside)


def _remedies_sentence(remedies: Sequence[tuple], header_names: Sequence[str] = ()) -> str:
    """"exclude=['smiles'] leaves it out; id='smiles' takes it as the ids", as the core joins them."""
    return "; ".join(f"{_spell(remedy, remedies, header_names)} {remedy[2]}".rstrip() for remedy in remedies)


def _remedy_list(remedies: Sequence[tuple], header_names: Sequence[str] = ()) -> tuple[str, ...]:
    return tuple(_spell(remedy, remedies, header_names) for remedy in remedies)


def _finding_text(finding: tuple, header_names: Sequence[str] = ()) -> str:
    text, remedies = finding
    sentence = _remedies_sentence(remedies, header_names)
    return f"{text}; {sentence}" if sentence else text


def _warn_findings(findings: Sequence[tuple], header_names: Sequence[str] = ()) -> None:
    for finding in findings:
        warnings.warn(_finding_text(finding, header_names), ZeliWarning, stacklevel=3)


class DataSetError(ValueError):
    """A data set file that zeli can't read: where, what was found and what was expected.

    Attributes (of the first error; `errors` holds every listed one, each a DataSetError):
      file      the file's name as given
      line      1-based line of the file (the header is line 1); 0 when there is none
      field     1-based field of the record; 0 when the problem concerns no one field
      column    the header's name of that field ('' when there is none)
      found     what stands there, as the message shows it ('"abc"', 'the end of the file')
      expected  what should stand there ('a number')
      hint      a sentence on the likely cause ('' when there is none)
      remedies  the keyword arguments of read_csv that would read the file as meant, each as
                it is passed ("missing='drop-rows'"); the message says what each does
    str() is the whole message: the first error with its hint and remedies, then the others,
    then a count of every error by column.
    """

    def __init__(self, message: str, file: str = "", line: int = 0, field: int = 0, column: str = "",
                 found: str = "", expected: str = "", hint: str = "", remedies: Sequence[str] = (),
                 errors: Sequence["DataSetError"] = ()) -> None:
        super().__init__(message)
        self.file = file
        self.line = line
        self.field = field
        self.column = column
        self.found = found
        self.expected = expected
        self.hint = hint
        self.remedies = tuple(remedies)
        self.errors: tuple[DataSetError, ...] = tuple(errors) if errors else (self,)

    def __str__(self) -> str:
        return str(self.args[0])


class SettingError(ValueError):
    """read_csv's keyword arguments don't fit the file, or the file leaves a choice open that
    only they can settle (two columns named as activities): nothing was read.

    Attributes: setting (the keyword: 'id', 'activity', 'exclude', 'delimiter', 'decimal_comma',
    'header'), given (the setting as passed, "id='nope'", or the keyword when it was not passed),
    problem (the rest of the sentence) and remedies (keyword arguments that settle it, each as
    passed: "activity='pIC50'"). str() says all of it, with what each remedy does.
    """

    def __init__(self, message: str, setting: str, given: str, problem: str, remedies: Sequence[str]) -> None:
        super().__init__(message)
        self.setting = setting
        self.given = given
        self.problem = problem
        self.remedies = tuple(remedies)


def _warn(messages: Sequence[str]) -> None:
    for message in messages:
        warnings.warn(message, ZeliWarning, stacklevel=3)


def _read_error(fields: dict, errors: Sequence[DataSetError] = ()) -> DataSetError:
    return DataSetError(fields["message"], file=fields["file"], line=fields["line"], field=fields["field"],
                        column=fields["column"], found=fields["found"], expected=fields["expected"],
                        hint=fields["hint"], remedies=_remedy_list(fields["remedies"]), errors=errors)


def _choices_list(choices: Any, tuple_labels: bool = False) -> list:
    """exclude= or descriptor= as a list: one column (a name or a position), or several. A tuple
    is one column's label where columns are labelled by tuples (`tuple_labels`: a frame whose
    columns are a MultiIndex), else several columns."""
    one = isinstance(choices, (str, int, np.integer)) or (
        tuple_labels and isinstance(choices, tuple) and len(choices) > 0 and not isinstance(choices[0], tuple))
    return [choices] if one else list(choices)


def _setting_error(outcome: dict, arguments: dict, header_names: Sequence[Any] = (),
                   tuple_labels: bool = False) -> SettingError:
    """The core's refusal worded as the keyword arguments the caller passed: the refused choice
    is found by its place among them (given_index), never read back from the core's text."""
    keyword = outcome["setting"]
    place = outcome["given_index"]
    if place is None:
        subject = ({"decimal_comma": f"decimal_comma={arguments.get('decimal_comma')!r}",
                    "units_row": "units_row=True"}.get(keyword, keyword))
    elif keyword in _LIST_KEYWORDS:
        subject = f"{_choices_list(arguments.get(keyword, ()), tuple_labels)[place]!r} in {keyword}"
    else:
        subject = f"{keyword}={arguments.get(keyword)!r}"
    remedies = outcome["remedies"]
    message = f"{subject} {outcome['problem']}"
    sentence = _remedies_sentence(remedies, header_names)
    message += f": {sentence}." if sentence else "."
    return SettingError(message, setting=keyword, given=subject, problem=outcome["problem"],
                        remedies=_remedy_list(remedies, header_names))


def _open_error(name: str, outcome: dict) -> OSError:
    likely = outcome["likely_name"]
    if not os.path.lexists(name):
        detail = f"No such file or directory (did you mean {likely!r}?)" if likely else "No such file or directory"
        return FileNotFoundError(errno.ENOENT, detail, name)
    return OSError(f"zeli: can't open {name!r}: {outcome['reason']}")
