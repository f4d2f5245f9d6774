"""What LibreOffice does not read of a package's spacing between Chinese
text and numerals or Latin letters, read for it in the rendering's profile.

The official layout switches that spacing off in the styles' defaults
(w:autoSpaceDE and w:autoSpaceDN 0, which Word honours). LibreOffice's DOCX
import skips both elements wherever they stand (defaults, styles or
paragraphs) and no other part of the format reaches its paragraph property
(ParaIsCharacterDistance, on by default), so it puts a fifth of an em at
every such boundary ("某应急〔2026〕12 号") and breaks lines where Word does
not. Only the office's own API can switch it off: a Basic macro in the
profile's application library, bound to the office's "document loaded"
event, reads the package's styles part and, where its defaults switch both
off, switches the property off in the document's defaults. It acts on no
package that does not ask for it (a package without the defaults keeps
the spacing, as in Word), and never raises: a document it cannot read is
rendered as LibreOffice reads it.
"""

from xml.sax.saxutils import escape, quoteattr

LIBRARY = "Quillmark"
MODULE = "ScriptSpacing"
EVENT = "OnLoadFinished"  # the document is loaded and laid out once
BINDING = "vnd.sun.star.script:%s.%s.ReadAutoSpace?language=Basic&location=application" % (LIBRARY, MODULE)

_BASIC = '''
Function SaysOff(sDefaults As String, sName As String) As Boolean
  Dim sValue
  SaysOff = False
  For Each sValue In Array("0", "false", "off")
    If InStr(1, sDefaults, "<w:" & sName & " w:val=""" & sValue & """/>", 0) > 0 Then SaysOff = True
  Next sValue
End Function

Sub ReadAutoSpace(oEvent)
  Dim oDoc As Object, oZip As Object, oText As Object
  Dim sStyles As String, nStart As Long, nEnd As Long, sDefaults As String
  On Error GoTo Done
  oDoc = oEvent.Source
  If Not oDoc.supportsService("com.sun.star.text.TextDocument") Then Exit Sub
  If oDoc.URL = "" Then Exit Sub
  oZip = createUnoService("com.sun.star.packages.zip.ZipFileAccess")
  oZip.initialize(Array(oDoc.URL))
  If Not oZip.hasByName("word/styles.xml") Then Exit Sub
  oText = createUnoService("com.sun.star.io.TextInputStream")
  oText.setInputStream(oZip.getByName("word/styles.xml"))
  oText.setEncoding("UTF-8")
  Do While Not oText.isEOF()
    sStyles = sStyles & oText.readString(Array(), False)
  Loop
  oText.closeInput()
  nStart = InStr(1, sStyles, "<w:pPrDefault>", 0)
  If nStart = 0 Then Exit Sub
  nEnd = InStr(nStart, sStyles, "</w:pPrDefault>", 0)
  If nEnd = 0 Then Exit Sub
  sDefaults = Mid(sStyles, nStart, nEnd - nStart)
  If SaysOff(sDefaults, "autoSpaceDE") And SaysOff(sDefaults, "autoSpaceDN") Then
    oDoc.createInstance("com.sun.star.text.Defaults").setPropertyValue("ParaIsCharacterDistance", False)
  End If
Done:
End Sub
'''

_LIBRARIES = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:libraries PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "libraries.dtd">
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink">
 <library:library library:name=%(library)s xlink:href=%(href)s xlink:type="simple" library:link="false"/>
</library:libraries>
'''

_LIBRARY = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name=%(library)s \
library:readonly="true" library:passwordprotected="false">
 <library:element library:name=%(module)s/>
</library:library>
'''

_MODULE = '''<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name=%(module)s \
script:language="StarBasic">%(code)s</script:module>
'''


def write_library(user):
    """The macro's library in the profile's `user` directory (a Path)."""
    basic = user / "basic"
    folder = basic / LIBRARY
    folder.mkdir(parents=True)
    names = {"library": quoteattr(LIBRARY), "module": quoteattr(MODULE),
             "href": quoteattr("$(USER)/basic/%s/script.xlb/" % LIBRARY), "code": escape(_BASIC)}
    (basic / "script.xlc").write_text(_LIBRARIES % names, encoding="utf-8")
    (folder / "script.xlb").write_text(_LIBRARY % names, encoding="utf-8")
    (folder / (MODULE + ".xba")).write_text(_MODULE % names, encoding="utf-8")
