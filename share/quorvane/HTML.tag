; HTML mark-up to keep.
<p>
<br>
<h1>
<h2>
<h3>
<title>
